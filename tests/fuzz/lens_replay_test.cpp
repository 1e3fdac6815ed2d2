// The lens fuzzer's seeds (the presets in lenses/) and every crash file it
// has found so far, replayed through the fuzzer's own check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/lens_fuzz_check.h"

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
    EXPECT_EQ(CheckLensParse(bytes.data(), bytes.size()), "") << entry.path();
    ++inputs;
  }
  EXPECT_GE(inputs, atLeast) << dir;
}

TEST(LensFuzzReplay, PresetsPassTheFuzzCheck) { ExpectEveryInputHoldsUp("lenses", 3); }

TEST(LensFuzzReplay, CrashFilesPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("tests/fuzz/lens_crashes", 3);
}

}  // namespace
