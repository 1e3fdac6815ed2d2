// The flare fuzzer's seeds (the presets in flares/) and every crash file it has
// found so far, replayed through the fuzzer's own check. The inputs committed
// are named here, so that a lost one fails the replay.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/fuzz/flare_fuzz_check.h"
#include "tests/fuzz/replay_inputs.h"

namespace {

const std::set<std::string> kPresets = {
    "builtin.toml", "cold-streaks.toml", "ghost-chain.toml", "warm-halo.toml"};
const std::set<std::string> kCrashFiles = {
    "crash-91bc8f6ffe7f8dd058807ddb07bc54c336efebd7",
    "crash-9af87c2918f5d075eb9e0c8ffa02c91741e6adab"};

TEST(FlareFuzzReplay, PresetsPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("flares", kPresets, CheckFlareParse);
}

TEST(FlareFuzzReplay, CrashFilesPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("tests/fuzz/flare_crashes", kCrashFiles, CheckFlareParse);
}

}  // namespace
