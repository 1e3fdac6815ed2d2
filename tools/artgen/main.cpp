// glarescope_artgen <out-dir>: writes the bitmaps the program reads from Art/
// (Font.bmp, HardGlow2.bmp, BigGlow3.bmp, Halo3.bmp, Streaks4.bmp and the
// icon at 16, 32, 64 and 128 pixels) into out-dir, creating it if needed. The output is the same byte for byte on
// every run with the same fonts and FreeType.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "font_sheet.h"
#include "picture.h"
#include "sprites.h"

namespace {

const char* const kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

struct ArtFile {
  const char* name;
  bool (*make)(Picture& picture, std::string& error);
};

bool MakeFont(Picture& picture, std::string& error) {
  return RenderFontSheet(kRegularFontPath, kBoldFontPath, picture, error);
}

template <Picture (*Make)()>
bool MakeSprite(Picture& picture, std::string&) {
  picture = Make();
  return true;
}

// The program's icon at a size window managers and desktops ask for.
template <int Side>
bool MakeIconFile(Picture& picture, std::string&) {
  picture = MakeIcon(Side);
  return true;
}

const ArtFile kArtFiles[] = {
    {"Font.bmp", MakeFont},
    {"HardGlow2.bmp", MakeSprite<MakeHardGlow>},
    {"BigGlow3.bmp", MakeSprite<MakeBigGlow>},
    {"Halo3.bmp", MakeSprite<MakeHalo>},
    {"Streaks4.bmp", MakeSprite<MakeStreaks>},
    {"Icon16.bmp", MakeIconFile<16>},
    {"Icon32.bmp", MakeIconFile<32>},
    {"Icon64.bmp", MakeIconFile<64>},
    {"Icon128.bmp", MakeIconFile<128>},
};

bool WriteArtFile(const std::filesystem::path& directory, const ArtFile& file, std::string& error) {
  Picture picture;
  return file.make(picture, error) &&
         WriteBmpFile((directory / file.name).string(), picture, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glarescope_artgen <out-dir>\n");
    return 2;
  }
  const std::filesystem::path directory(argv[1]);
  std::error_code directoryError;
  std::filesystem::create_directories(directory, directoryError);
  if (directoryError) {
    std::fprintf(stderr, "glarescope_artgen: cannot create %s: %s\n", argv[1],
                 directoryError.message().c_str());
    return 1;
  }
  for (const ArtFile& file : kArtFiles) {
    std::string error;
    if (!WriteArtFile(directory, file, error)) {
      std::fprintf(stderr, "glarescope_artgen: %s: %s\n", file.name, error.c_str());
      return 1;
    }
  }
  return 0;
}
