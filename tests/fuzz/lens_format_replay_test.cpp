// The lens-table and Zemax-file fuzzers' seeds and every crash file they have
// found so far, replayed through the fuzzers' own check. The inputs committed
// are named here, so that a lost one fails the replay.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/fuzz/lens_fuzz_check.h"
#include "tests/fuzz/replay_inputs.h"

namespace {

const std::set<std::string> kTableSeeds = {"double-gauss-50.dat", "singlet-axpos.dat"};
const std::set<std::string> kTableCrashFiles = {};
const std::set<std::string> kZemaxSeeds = {"double-gauss-50.zmx", "double-gauss-50-utf8.zmx"};
const std::set<std::string> kZemaxCrashFiles = {};

TEST(LensTableFuzzReplay, SeedsAndCrashFilesPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("tests/fuzz/table_seeds", kTableSeeds, CheckLensTableParse);
  ExpectEveryInputHoldsUp("tests/fuzz/table_crashes", kTableCrashFiles, CheckLensTableParse);
}

TEST(ZemaxFuzzReplay, SeedsAndCrashFilesPassTheFuzzCheck) {
  ExpectEveryInputHoldsUp("tests/fuzz/zemax_seeds", kZemaxSeeds, CheckZemaxParse);
  ExpectEveryInputHoldsUp("tests/fuzz/zemax_crashes", kZemaxCrashFiles, CheckZemaxParse);
}

}  // namespace
