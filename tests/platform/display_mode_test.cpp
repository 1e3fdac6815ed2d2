// Which display mode a fullscreen request of 800 x 600 at some depth gets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display_mode.h"

namespace {

struct ModeCase {
  // Becomes part of the test's name through the lambda below, so it must be unique and hold only
  // letters, digits or underscores.
  const char* name;
  std::vector<DisplayModeOffer> offers;
  int colourBits;
  int expected;  // index into offers, -1: refused
};

class ChooseDisplayModeTest : public ::testing::TestWithParam<ModeCase> {};

// The size is fixed here, so cases vary only the offers and the depth.
TEST_P(ChooseDisplayModeTest, PicksTheModeThatServesTheDepth) {
  const ModeCase& c = GetParam();
  EXPECT_EQ(ChooseDisplayMode(c.offers, 800, 600, c.colourBits), c.expected);
}

// The 1024 x 768 and 640 x 480 modes must be passed over whatever their depth.
const DisplayModeOffer k1024x24{1024, 768, 24};
const DisplayModeOffer k800x24{800, 600, 24};
const DisplayModeOffer k800x32{800, 600, 32};
const DisplayModeOffer k800x16{800, 600, 16};
const DisplayModeOffer k800x15{800, 600, 15};
const DisplayModeOffer k800x8{800, 600, 8};
const DisplayModeOffer k640x16{640, 480, 16};

// At the right size the wished depth wins wherever it is listed, and 15 bits beat 24 for a wish of
// 16. Failing that, deeper beats shallower: 16 bits from {8, 32} gives index 1, the 32-bit mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, ChooseDisplayModeTest,
    ::testing::Values(
        // Today's X servers list 24-bit modes only: a 16-bit wish is served by one.
        ModeCase{"SixteenBitsInATwentyFourBitMode", {k1024x24, k800x24}, 16, 1},
        ModeCase{"ThirtyTwoBitsInATwentyFourBitMode", {k800x24}, 32, 0},
        ModeCase{"ExactDepthBeforeADeeperOneListedFirst", {k800x24, k800x16}, 16, 1},
        ModeCase{"FifteenBitsServeSixteen", {k800x24, k800x15}, 16, 1},
        ModeCase{"NearestDeeperBeforeShallower", {k800x8, k800x32}, 16, 1},
        ModeCase{"ShallowerWhenNothingDeeper", {k800x8, k800x16}, 32, 1},
        ModeCase{"FirstListedAmongEquals", {k800x32, k800x24}, 32, 0},
        ModeCase{"RefusedWithoutAModeOfThatSize", {k1024x24, k640x16}, 16, -1},
        ModeCase{"RefusedWithNoModesAtAll", {}, 16, -1}),
    [](const ::testing::TestParamInfo<ModeCase>& param) { return param.param.name; });

}  // namespace
