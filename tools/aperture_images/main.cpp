// Writes the program's generated flare pictures for some apertures: the
// pictures the table of flare textures uploads as "aperture" and "starburst".
//
//   aperture_images OUTPUT_DIR [OPENING]
//
// OUTPUT_DIR/aperture_<b>.bmp (128 x 128) and starburst_<b>.bmp (256 x 256)
// for b = 5, 6, 8 blades and 0 (round), the star at OPENING of the full
// aperture (default 0.5: two stops down).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "flare/flare_textures.h"
#include "tools/bmp_writer/bmp_writer.h"

namespace {

const int kBlades[] = {5, 6, 8, 0};

// The row's picture, made from the generator's inputs now. Its row 0 is the
// picture's bottom; BMP pixels are counted from the top.
bool Save(const std::string& path, FlareTexture texture) {
  int side = 0;
  const uint8_t* rgb = FlareTextureKindOf(texture).generate(&side);
  BmpLayout layout;
  layout.width = layout.height = side;
  const std::string bytes = EncodeBmp(layout, [&](int x, int y) {
    const uint8_t* t = &rgb[(static_cast<size_t>(side - 1 - y) * side + x) * 3];
    return static_cast<uint32_t>(t[0] << 16 | t[1] << 8 | t[2]);
  });
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: aperture_images OUTPUT_DIR [OPENING]\n");
    return 2;
  }
  const std::string folder = argv[1];
  g_FlareApertureOpening = argc > 2 ? std::atof(argv[2]) : 0.5;
  for (int blades : kBlades) {
    g_FlareAperture = {blades, 0.0, 0.0};
    const std::string suffix = std::to_string(blades) + ".bmp";
    if (!Save(folder + "/aperture_" + suffix, FlareTexture::Aperture) ||
        !Save(folder + "/starburst_" + suffix, FlareTexture::Starburst)) {
      std::fprintf(stderr, "aperture_images: cannot write into %s\n", folder.c_str());
      return 1;
    }
  }
  return 0;
}
