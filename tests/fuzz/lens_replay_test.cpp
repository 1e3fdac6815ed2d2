// The lens fuzzer's seeds (the presets in lenses/) and every crash file it
// has found so far, replayed through the fuzzer's own check. The inputs
// committed are named here, so that a lost one fails the replay.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/fuzz/lens_fuzz_check.h"
#include "tests/fuzz/replay_inputs.h"

namespace {

const std::set<std::string> kPresets = {
    "cooke-triplet.toml", "double-gauss-50.toml", "nakamura-wide-22.toml",
    "sigler-telephoto-250.toml"};
const std::set<std::string> kCrashFiles = {
    "crash-64a373eb28eda0a9b0de8f62fd31a2623871d375",
    "crash-91bc8f6ffe7f8dd058807ddb07bc54c336efebd7",
    "crash-9af87c2918f5d075eb9e0c8ffa02c91741e6adab"};

TEST(LensFuzzReplay, PresetsPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("lenses", kPresets, CheckLensParse);
}

TEST(LensFuzzReplay, CrashFilesPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("tests/fuzz/lens_crashes", kCrashFiles, CheckLensParse);
}

}  // namespace
