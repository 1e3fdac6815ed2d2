// The flare fuzzer's seeds (the presets in flares/) and every crash file it has
// found so far, replayed through the fuzzer's own check. The inputs committed
// are named here, so that a lost one fails the replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/fuzz/flare_fuzz_check.h"

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kPresets = {
    "builtin.toml", "cold-streaks.toml", "ghost-chain.toml", "warm-halo.toml"};
const std::set<std::string> kCrashFiles = {
    "crash-91bc8f6ffe7f8dd058807ddb07bc54c336efebd7",
    "crash-9af87c2918f5d075eb9e0c8ffa02c91741e6adab"};

// Replays every file of `dir` but its notes (*.md); each of `committed` must be one of them.
void ExpectEveryInputHoldsUp(const char* dir, const std::set<std::string>& committed) {
  std::set<std::string> replayed;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".md") {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    EXPECT_EQ(CheckFlareParse(bytes.data(), bytes.size()), "") << entry.path();
    replayed.insert(entry.path().filename().string());
  }
  for (const std::string& name : committed) {
    EXPECT_EQ(replayed.count(name), 1u) << dir << "/" << name << " is missing";
  }
}

TEST(FlareFuzzReplay, PresetsPassTheFuzzCheck) { ExpectEveryInputHoldsUp("flares", kPresets); }

TEST(FlareFuzzReplay, CrashFilesPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("tests/fuzz/flare_crashes", kCrashFiles);
}

}  // namespace
