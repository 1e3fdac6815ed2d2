// A ghost keeps its colour: every channel the exact trace lights of a ghost
// the program draws is drawn too, and a channel whose own fits are left out
// (their misses too wild to draw), drawn with a neighbour's rays in its
// place, carries its own share of the light, as traced. Where the program
// drew two channels of a ghost without the third, an uncoated lens showed a
// saturated magenta spot (the triplet's 6-0 at 25 degrees, without green)
// and the wide angle's 7-2 was orange (without blue, its brightest channel).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "optics/ghost_fit.h"
#include "tests/optics/optics_presets.h"
#include "tests/optics/oracle_compare.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUp = 0.5 * kPi;
constexpr int kRays = 96;
// A stand-in's drawn over traced flux against its neighbour's: the
// neighbour's rays with this channel's reflectances give this channel's
// share within the other faces' transmission, which stays the neighbour's.
constexpr double kShareTolerance = 0.1;

struct Case {
  const char* lens;
  double fnumber;  // 0: wide open
  double degrees;
  bool standIn;    // a channel of a ghost is drawn here with a neighbour's rays
};
// The wide angle's 7-2 and 11-2 are left out in one or two channels at 0-20
// degrees; the triplet's 6-0 and 6-5 were, past 20 degrees, wide open and
// stopped down.
constexpr Case kCases[] = {
    {"nakamura-wide-22", 0.0, 10.0, true},
    {"nakamura-wide-22", 16.0, 10.0, true},
    {"cooke-triplet", 0.0, 25.0, false},
    {"cooke-triplet", 16.0, 22.0, false},
};

class GhostColours : public testing::TestWithParam<Case> {};

TEST_P(GhostColours, DrawEveryChannelTheTraceLightsWithItsOwnShare) {
  const Case& c = GetParam();
  const FittedLens& fitted = FittedPreset(c.lens);
  ASSERT_TRUE(fitted.built);
  const Lens& lens = fitted.lens;
  const GhostFitSystem& fits = fitted.system;
  const double fnumber = c.fnumber > 0.0 ? c.fnumber : fits.fullFNumber;
  std::vector<trace::GhostVersus> channels[kLensChannels];
  for (int ch = 0; ch < kLensChannels; ++ch) {
    channels[ch] = trace::CompareGhosts(lens, fits, {fnumber, c.degrees, kUp, ch, kRays, true});
    ASSERT_EQ(channels[ch].size(), static_cast<size_t>(fits.count));
  }
  const double t = std::tan(c.degrees * kPi / 180.0);
  int standIns = 0;
  for (int g = 0; g < fits.count; ++g) {
    bool drawn = false;
    for (const auto& ghosts : channels) drawn = drawn || ghosts[g].programFlux > 0.0;
    if (!drawn) continue;
    for (int ch = 0; ch < kLensChannels; ++ch) {
      const trace::GhostVersus& v = channels[ch][g];
      SCOPED_TRACE(std::string(c.lens) + ": " + trace::Describe(v));
      if (!v.exempt && v.tracedLit) {
        EXPECT_GT(v.programFlux, 0.0) << "drawn in other channels, not in this one";
      }
      const int standIn = GhostStandIn(fits, g, ch, t);
      if (standIn < 0 || v.exempt || !v.tracedLit) continue;
      ++standIns;
      const trace::GhostVersus& lender = channels[standIn][g];
      std::printf("%s ghost %d-%d channel %d drawn with channel %d's rays: flux %.3g traced, %.3g drawn "
                  "(channel %d: %.3g, %.3g)\n", c.lens, v.back, v.front, ch, standIn, v.tracedFlux,
                  v.programFlux, standIn, lender.tracedFlux, lender.programFlux);
      EXPECT_NEAR((v.programFlux / v.tracedFlux) / (lender.programFlux / lender.tracedFlux), 1.0,
                  kShareTolerance);
    }
  }
  if (c.standIn) {
    EXPECT_GE(standIns, 1) << "no stand-in left here: choose another case";
  }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.lens) + "_f" + std::to_string(static_cast<int>(info.param.fnumber)) +
                     "_" + std::to_string(static_cast<int>(info.param.degrees)) + "deg";
  for (char& ch : name) ch = ch == '-' ? '_' : ch;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Presets, GhostColours, testing::ValuesIn(kCases), CaseName);

}  // namespace
