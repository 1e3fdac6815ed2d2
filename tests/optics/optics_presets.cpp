/*
 * Reads preset lenses by name, fits their ghosts and keeps one fit per name, so tests sharing a
 * preset pay for it once.
 */
#include "tests/optics/optics_presets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "optics/lens_file.h"
#include "tests/support/lens_presets.h"

std::vector<std::string> PresetNames() { return LensPresetNames(); }

Lens PresetLens(const std::string& name) {
  Lens lens{};
  char message[512] = "";
  const std::string path = LensPresetPath(name);
  // EXPECT_TRUE records the failure but does not stop, so callers still get a lens.
  EXPECT_TRUE(ReadLensFile(path.c_str(), &lens, message, sizeof message)) << message;
  return lens;
}

std::unique_ptr<FittedLens> FitPreset(const std::string& name) {
  auto fitted = std::make_unique<FittedLens>();
  fitted->lens = PresetLens(name);
  fitted->built = BuildGhostFits(fitted->lens, &fitted->system);
  EXPECT_TRUE(fitted->built) << name;
  return fitted;
}

const FittedLens& FittedPreset(const std::string& name) {
  static std::map<std::string, std::unique_ptr<FittedLens>> kept;
  // A new name gets a null slot, filled below. A failed fit is kept too, so later callers see no
  // new failure and must check built.
  std::unique_ptr<FittedLens>& fitted = kept[name];
  if (!fitted) fitted = FitPreset(name);
  return *fitted;
}

Lens LensFromRows(const LensRow* rows, int count, int stop) {
  Lens lens{};
  std::strcpy(lens.name, "rows");
  for (int i = 0; i < count; ++i) {
    // With stop 2, the third row is the stop, numbered 3.
    lens.surfaces[i] = {rows[i].radius, rows[i].thickness, rows[i].ior, 0.0, rows[i].diameter,
                        i == stop, i + 1};
  }
  lens.count = count;
  lens.fnumber = 4.0;
  lens.exposure = 1.0;
  return lens;
}
