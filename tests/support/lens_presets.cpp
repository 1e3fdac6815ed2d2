/*
 * Lists the lens files in GLARESCOPE_LENSES_DIR by stem and turns such a name back into a path to
 * read the lens from.
 */
#include "tests/support/lens_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

std::vector<std::string> LensPresetNames() {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(GLARESCOPE_LENSES_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == ".toml") {
      names.push_back(entry.path().stem().string());
    }
  }
  // Directory iteration has no specified order, so sorting keeps runs alike.
  std::sort(names.begin(), names.end());
  // Without this, a loop over no presets would pass unnoticed.
  EXPECT_FALSE(names.empty()) << "no lens in " << GLARESCOPE_LENSES_DIR;
  return names;
}

std::string LensPresetPath(const std::string& name) {
  return std::string(GLARESCOPE_LENSES_DIR) + "/" + name + ".toml";
}

Lens ReadLensPreset(const std::string& name) {
  Lens lens{};
  char message[256];
  EXPECT_TRUE(ReadLensFile(LensPresetPath(name).c_str(), &lens, message, sizeof message))
      << message;
  return lens;
}
