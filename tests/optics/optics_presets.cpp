#include "tests/optics/optics_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "optics/lens_file.h"

std::vector<std::string> PresetNames() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(GLARESCOPE_SOURCE_DIR) + "/lenses")) {
    if (entry.path().extension() == ".toml") {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

Lens PresetLens(const std::string& name) {
  Lens lens{};
  char message[512] = "";
  const std::string path = std::string(GLARESCOPE_SOURCE_DIR) + "/lenses/" + name + ".toml";
  EXPECT_TRUE(ReadLensFile(path.c_str(), &lens, message, sizeof message)) << message;
  return lens;
}

Lens LensFromRows(const LensRow* rows, int count, int stop) {
  Lens lens{};
  std::strcpy(lens.name, "rows");
  for (int i = 0; i < count; ++i) {
    lens.surfaces[i] = {rows[i].radius, rows[i].thickness, rows[i].ior, 0.0, rows[i].diameter,
                        i == stop, i + 1};
  }
  lens.count = count;
  lens.fnumber = 4.0;
  lens.exposure = 1.0;
  return lens;
}
