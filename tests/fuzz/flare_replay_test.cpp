// The flare fuzzer's seeds (the presets in flares/) and every crash file it has
// found so far, replayed through the fuzzer's own check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/flare_fuzz_check.h"

namespace {

namespace fs = std::filesystem;

void ExpectEveryInputHoldsUp(const char* dir, int atLeast) {
  int inputs = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".md") {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    EXPECT_EQ(CheckFlareParse(bytes.data(), bytes.size()), "") << entry.path();
    ++inputs;
  }
  EXPECT_GE(inputs, atLeast) << dir;
}

TEST(FlareFuzzReplay, PresetsPassTheFuzzCheck) { ExpectEveryInputHoldsUp("flares", 4); }

TEST(FlareFuzzReplay, CrashFilesPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("tests/fuzz/flare_crashes", 2);
}

}  // namespace
