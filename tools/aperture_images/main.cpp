// Writes the program's generated flare pictures for some apertures, made by
// the same functions the program uploads as its "aperture" and "starburst"
// textures:
//
//   aperture_images OUTPUT_DIR [OPENING]
//
// OUTPUT_DIR/aperture_<b>.bmp (128 x 128) and starburst_<b>.bmp (256 x 256)
// for b = 5, 6, 8 blades and 0 (round), the star at OPENING of the full
// aperture (default 0.25, two f-stops... four: f/2 at f/8).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "optics/aperture.h"
#include "optics/starburst.h"
#include "tools/bmp_writer/bmp_writer.h"

namespace {

constexpr int kApertureSide = 128;
const int kBlades[] = {5, 6, 8, 0};

// rgb's row 0 is the picture's bottom; BMP rows are counted from the top here.
bool Save(const std::string& path, const std::vector<uint8_t>& rgb, int side) {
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

std::vector<uint8_t> ApertureImage(const ApertureShape& shape) {
  std::vector<float> coverage(kApertureSide * kApertureSide);
  RasteriseAperture(shape, kApertureSide / 2.0 - 2.0, kApertureSide, coverage.data());
  std::vector<uint8_t> rgb;
  for (float c : coverage) {
    rgb.insert(rgb.end(), 3, static_cast<uint8_t>(255.0f * c + 0.5f));
  }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: aperture_images OUTPUT_DIR [OPENING]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const double opening = argc > 2 ? std::atof(argv[2]) : 0.25;
  std::vector<uint8_t> star(kStarburstSide * kStarburstSide * 3);
  for (int blades : kBlades) {
    const ApertureShape shape = {blades, 0.0, 0.0};
    const std::string suffix = std::to_string(blades) + ".bmp";
    if (!Save(folder + "/aperture_" + suffix, ApertureImage(shape), kApertureSide) ||
        !ComputeStarburst(shape, opening, star.data()) ||
        !Save(folder + "/starburst_" + suffix, star, kStarburstSide)) {
      std::fprintf(stderr, "aperture_images: cannot write into %s\n", folder.c_str());
      return 1;
    }
  }
  return 0;
}
