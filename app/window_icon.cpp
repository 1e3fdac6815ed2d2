// The window's icon: the same pictures the desktop entry's icons are made of.
#include <vector>

#include "app/app.h"
#include "scene/scene.h"

namespace {

const char* const kIconFiles[] = {"Art/Icon16.bmp", "Art/Icon32.bmp", "Art/Icon64.bmp",
                                  "Art/Icon128.bmp"};

std::vector<Bitmap> LoadIconPictures() {
  std::vector<Bitmap> pictures;
  for (const char* file : kIconFiles) {
    Bitmap picture;
    if (PlatformLoadBitmap(FindArtFile(file, PlatformExecutableDirectory()).c_str(), &picture)) {
      pictures.push_back(std::move(picture));
    }
  }
  return pictures;
}

}  // namespace

// Read with the first window and kept: every window after F1 shows the same.
void SetProgramIcon(PlatformWindow* window) {
  static const std::vector<Bitmap> pictures = LoadIconPictures();
  PlatformSetWindowIcon(window, pictures);
}
