// Keys L and Shift+L: the lenses of a folder, one after another.
#include <filesystem>
#include <string>
#include <system_error>

#include "flare/flare_watch.h"
#include "flare/lens_watch.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace {

// The presets' folder, looked for where the art is; "" when there is none.
std::string PresetsFolder() {
  for (const std::string& place : ArtSearchPlaces("lenses", PlatformExecutableDirectory())) {
    std::error_code error;
    if (std::filesystem::is_directory(place, error)) {
      return place;
    }
  }
  return std::string();
}

}  // namespace

void StepLensFile(int step) {
  std::string from = WatchedLensFile();
  if (from.empty()) {
    from = PresetsFolder();
  }
  const std::string next = from.empty() ? std::string() : NeighbourLensFile(from, step);
  if (next.empty()) {
    return;
  }
  StopWatchingFlareFile();  // a lens's ghosts replace the flare file's chain
  SwitchLensFile(next);
}
