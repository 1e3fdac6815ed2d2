// The ghosts: one per pair of refracting surfaces, at the centre for a light
// on the axis, mirrored with the light, and gone once the stop's discs no
// longer overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "optics/ghosts.h"
#include "tests/optics/optics_presets.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Large: kept out of the stack.
GhostSystem g_system;
GhostImage g_images[kMaxGhosts];
GhostImage g_mirrored[kMaxGhosts];

struct CountCase {
  const char* preset;
  int ghosts;
  int crossingTheStopThrice;
};

TEST(Ghosts, OnePerPairOfRefractingSurfacesWithTheirStopCrossings) {
  const CountCase cases[] = {
      // n refracting surfaces make n (n - 1) / 2 ghosts; those reflected
      // first behind the stop and then in front of it cross it three times:
      // (surfaces in front) x (surfaces behind).
      {"double-gauss-50", 45, 5 * 5},
      {"cooke-triplet", 15, 4 * 2},
      {"sigler-telephoto-250", 15, 3 * 3},
      {"nakamura-wide-22", 66, 5 * 7}};
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.preset);
    const Lens lens = PresetLens(c.preset);
    ASSERT_TRUE(BuildGhostSystem(lens, 8.0, &g_system));
    EXPECT_EQ(g_system.count, c.ghosts);
    int thrice = 0;
    for (int g = 0; g < g_system.count; ++g) {
      const GhostPath& ghost = g_system.ghosts[g];
      EXPECT_LT(ghost.first, ghost.second);
      EXPECT_FALSE(lens.surfaces[ghost.first].stop || lens.surfaces[ghost.second].stop);
      const int crossings = ghost.channels[1].crossingCount;
      EXPECT_TRUE(crossings == 1 || crossings == 3) << crossings;
      thrice += crossings == 3;
    }
    EXPECT_EQ(thrice, c.crossingTheStopThrice);
  }
}

// The lens with the most surfaces a file may hold: 31 refracting (flat glass
// plates behind a singlet) and the stop.
TEST(Ghosts, ThirtyOneRefractingSurfacesFillTheSystem) {
  LensRow rows[kMaxLensSurfaces];
  rows[0] = {0.0, 2.0, 1.0, 10.0};
  rows[1] = {60.0, 4.0, 1.5, 20.0};
  rows[2] = {-60.0, 1.0, 1.0, 20.0};
  for (int i = 3; i < kMaxLensSurfaces; ++i) {
    rows[i] = {0.0, 1.0, i % 2 == 1 ? 1.5 : 1.0, 20.0};
  }
  ASSERT_TRUE(BuildGhostSystem(LensFromRows(rows, kMaxLensSurfaces, 0), 8.0, &g_system));
  EXPECT_EQ(g_system.count, kMaxGhosts);
}

TEST(Ghosts, ALightOnTheAxisPutsEveryGhostAtTheCentre) {
  for (const std::string& preset : PresetNames()) {
    SCOPED_TRACE(preset);
    ASSERT_TRUE(BuildGhostSystem(PresetLens(preset), 8.0, &g_system));
    ComputeGhosts(g_system, 0.0, g_images);
    for (const double t : {1e-12, 1e-7, 1e-4}) {
      ComputeGhosts(g_system, t, g_mirrored);
      for (int g = 0; g < g_system.count; ++g) {
        for (int c = 0; c < kLensChannels; ++c) {
          const double ratio = g_images[g].ratio[c];
          ASSERT_TRUE(std::isfinite(ratio));
          // Its height, ratio * EFL * t, is 0 on the axis, and near it the
          // ratio does not move.
          EXPECT_NEAR(g_mirrored[g].ratio[c], ratio, 1e-9 * (1.0 + std::fabs(ratio)))
              << g << " at " << t;
          EXPECT_GT(g_images[g].intensity[c], 0.0) << g;
        }
      }
    }
  }
}

TEST(Ghosts, ALightMirroredThroughTheCentreMirrorsEveryGhost) {
  for (const std::string& preset : PresetNames()) {
    SCOPED_TRACE(preset);
    ASSERT_TRUE(BuildGhostSystem(PresetLens(preset), 8.0, &g_system));
    for (const double degrees : {1.0, 4.0, 9.0}) {
      const double t = std::tan(degrees * kDegree);
      ComputeGhosts(g_system, t, g_images);
      ComputeGhosts(g_system, -t, g_mirrored);
      for (int g = 0; g < g_system.count; ++g) {
        for (int c = 0; c < kLensChannels; ++c) {
          // Heights m * EFL * t mirror when the ratios m are equal.
          EXPECT_DOUBLE_EQ(g_mirrored[g].ratio[c], g_images[g].ratio[c]) << g;
          EXPECT_DOUBLE_EQ(g_mirrored[g].radius[c], g_images[g].radius[c]) << g;
          EXPECT_DOUBLE_EQ(g_mirrored[g].intensity[c], g_images[g].intensity[c]) << g;
        }
      }
    }
  }
}

int GhostIndex(int first, int second) {
  for (int g = 0; g < g_system.count; ++g) {
    if (g_system.ghosts[g].first == first && g_system.ghosts[g].second == second) {
      return g;
    }
  }
  return -1;
}

// Uncoated, the double-Gauss's brightest ghost at f/8 reflects at the front
// of the last element, then at the back of the first: its path crosses the
// stop three times, and those discs part near 4.3 degrees.
TEST(Ghosts, TheDoubleGausssBrightestGhostVanishesBeyondFourPointThreeDegrees) {
  Lens lens = PresetLens("double-gauss-50");
  lens.coating.kind = CoatingKind::None;
  ASSERT_TRUE(BuildGhostSystem(lens, 8.0, &g_system));
  ComputeGhosts(g_system, 0.0, g_images);
  int brightest = 0;
  for (int g = 1; g < g_system.count; ++g) {
    if (g_images[g].intensity[1] > g_images[brightest].intensity[1]) {
      brightest = g;
    }
  }
  ASSERT_EQ(brightest, GhostIndex(1, 9));
  ASSERT_EQ(g_system.ghosts[brightest].channels[1].crossingCount, 3);
  double lastRadius = g_images[brightest].radius[1];
  for (const double degrees : {1.0, 2.0, 3.0, 4.0, 4.25}) {
    ComputeGhosts(g_system, std::tan(degrees * kDegree), g_images);
    EXPECT_GT(g_images[brightest].intensity[1], 0.0) << degrees;
    EXPECT_LT(g_images[brightest].radius[1], lastRadius) << degrees;  // it shrinks as it goes
    lastRadius = g_images[brightest].radius[1];
  }
  for (const double degrees : {4.35, 6.0, 10.0}) {
    ComputeGhosts(g_system, std::tan(degrees * kDegree), g_images);
    EXPECT_EQ(g_images[brightest].intensity[1], 0.0) << degrees;
    EXPECT_EQ(g_images[brightest].radius[1], 0.0) << degrees;
  }
}

// A ghost that crosses the stop once is the stop's disc moved: it is never
// cut off the axis, and its size and place change only by its aberrations
// (ghost 10-8 of the double-Gauss, whose traced radius is 1.25 mm at 10
// degrees and 1.15 mm on the axis).
TEST(Ghosts, AGhostCrossingTheStopOnceIsNeverCutOffTheAxis) {
  ASSERT_TRUE(BuildGhostSystem(PresetLens("double-gauss-50"), 8.0, &g_system));
  const int g = GhostIndex(8, 10);
  ASSERT_EQ(g_system.ghosts[g].channels[1].crossingCount, 1);
  ComputeGhosts(g_system, 0.0, g_images);
  ComputeGhosts(g_system, std::tan(10.0 * kDegree), g_mirrored);
  EXPECT_NEAR(g_mirrored[g].radius[1], g_images[g].radius[1], 0.05 * g_images[g].radius[1]);
  EXPECT_NEAR(g_mirrored[g].intensity[1], g_images[g].intensity[1],
              0.15 * g_images[g].intensity[1]);
  EXPECT_NEAR(g_mirrored[g].ratio[1], g_images[g].ratio[1], 0.03);
}

// Wide open and off the axis, some ghosts would take rays from beyond the
// front surface's rim; none enters there.
TEST(Ghosts, NoRayEntersBeyondTheFrontRim) {
  const Lens lens = PresetLens("double-gauss-50");
  ASSERT_TRUE(BuildGhostSystem(lens, 2.0, &g_system));
  const double rim = lens.surfaces[0].diameter / 2.0;
  ComputeGhosts(g_system, std::tan(10.0 * kDegree), g_images);
  g_system.frontRadius = HUGE_VAL;
  ComputeGhosts(g_system, std::tan(10.0 * kDegree), g_mirrored);
  int cut = 0;
  for (int g = 0; g < g_system.count; ++g) {
    EXPECT_LE(g_images[g].entrance[1], rim) << g;
    cut += g_images[g].entrance[1] < g_mirrored[g].entrance[1];
  }
  EXPECT_GT(cut, 0);
}

// The brightness on the axis: the two reflectances spread over the ghost's
// area relative to the entrance's, (h / radius)^2 for the kept entrance
// heights' half-length h, times the exposure; a ghost smaller than the sun's
// image is spread over that image instead. On the axis h is the deciding
// crossing's disc, r_stop / |Aa| but for the aberration of the rays reaching
// the stop (a quarter less for the widest discs, 1-0 and 3-0).
TEST(Ghosts, BrightnessIsTheReflectancesOverTheAreaHeldToTheSunsImage) {
  Lens lens = PresetLens("double-gauss-50");
  lens.exposure = 2.0;
  ASSERT_TRUE(BuildGhostSystem(lens, 8.0, &g_system));
  EXPECT_NEAR(g_system.sunImageRadius, g_system.efl[1] * std::tan(0.265 * kDegree), 1e-12);
  EXPECT_NEAR(g_system.sunImageRadius, 0.23, 0.005);
  ComputeGhosts(g_system, 0.0, g_images);
  int clamped = 0, exact = 0;
  for (int g = 0; g < g_system.count; ++g) {
    const GhostChannel& ch = g_system.ghosts[g].channels[1];
    double aa = 0.0;
    for (int k = 0; k < ch.crossingCount; ++k) {
      aa = std::max(aa, std::fabs(ch.crossings[k].aa));
    }
    const double h = g_images[g].entrance[1];
    EXPECT_NEAR(h, g_system.stopRadius / aa, 0.3 * g_system.stopRadius / aa) << g;
    const double spreadOver = std::max(g_images[g].radius[1], g_system.sunImageRadius);
    const double expected = ch.reflectance * 2.0 * (h / spreadOver) * (h / spreadOver);
    // Times the overlap's share of the narrowest disc: 1 on the axis, but
    // where two crossings' discs nearly tie and their aberrations part them.
    EXPECT_LE(g_images[g].intensity[1], expected * (1.0 + 1e-9)) << g;
    EXPECT_GE(g_images[g].intensity[1], 0.95 * expected) << g;
    exact += std::fabs(g_images[g].intensity[1] - expected) <= 1e-9 * expected;
    clamped += g_images[g].radius[1] < g_system.sunImageRadius;
  }
  EXPECT_GE(exact, g_system.count - 3);
  // (1, 9); (4, 8) is 0.2 mm across by its matrix, but its aberrated
  // spread, 0.39 mm traced, is larger than the sun's image.
  EXPECT_EQ(clamped, 1);
}

// An f-stop change re-derives the stop alone: the ghosts are then those of
// a system built at the new f-number, and a ghost crossing the stop once
// shrinks with it (by half from f/8 to f/16, but for its spherical
// aberration).
TEST(Ghosts, ChangingTheFNumberMovesOnlyTheStop) {
  static GhostSystem built;
  static GhostImage fresh[kMaxGhosts];
  const Lens lens = PresetLens("double-gauss-50");
  ASSERT_TRUE(BuildGhostSystem(lens, 8.0, &g_system));
  EXPECT_DOUBLE_EQ(g_system.stopRadius, StopRadiusAt(lens, 8.0));
  ComputeGhosts(g_system, 0.0, g_images);
  SetGhostFNumber(lens, 16.0, &g_system);
  ASSERT_TRUE(BuildGhostSystem(lens, 16.0, &built));
  for (const double degrees : {0.0, 3.0}) {
    ComputeGhosts(g_system, std::tan(degrees * kDegree), g_mirrored);
    ComputeGhosts(built, std::tan(degrees * kDegree), fresh);
    for (int g = 0; g < g_system.count; ++g) {
      for (int c = 0; c < kLensChannels; ++c) {
        EXPECT_EQ(g_mirrored[g].ratio[c], fresh[g].ratio[c]) << g;
        EXPECT_EQ(g_mirrored[g].radius[c], fresh[g].radius[c]) << g;
        EXPECT_EQ(g_mirrored[g].intensity[c], fresh[g].intensity[c]) << g;
      }
    }
  }
  ComputeGhosts(g_system, 0.0, g_mirrored);
  const int g = GhostIndex(8, 10);
  EXPECT_NEAR(g_mirrored[g].radius[1] * 2.0, g_images[g].radius[1], 0.15 * g_images[g].radius[1]);
  EXPECT_NEAR(g_mirrored[g].ratio[1], g_images[g].ratio[1], 0.03);
  SetGhostFNumber(lens, 1.0, &g_system);  // faster than the lens: fully open
  EXPECT_DOUBLE_EQ(g_system.stopRadius, 17.1 / 2.0);
}

// The paraxial part alone (the fitted third-order terms zeroed, no front rim):
// one stop down halves the stop's area and, on the axis, every ghost's.
TEST(Ghosts, OneStopDownHalvesEveryParaxialGhostsArea) {
  const Lens lens = PresetLens("double-gauss-50");
  ASSERT_TRUE(BuildGhostSystem(lens, 4.0, &g_system));
  for (int g = 0; g < g_system.count; ++g) {
    for (GhostChannel& channel : g_system.ghosts[g].channels) {
      std::fill(std::begin(channel.cubic), std::end(channel.cubic), 0.0);
      for (StopCrossing& crossing : channel.crossings) {
        std::fill(std::begin(crossing.cubic), std::end(crossing.cubic), 0.0);
      }
    }
  }
  for (auto& terms : g_system.lightTerms) {
    std::fill(std::begin(terms), std::end(terms), 0.0);
  }
  g_system.frontRadius = 1e9;
  ComputeGhosts(g_system, 0.0, g_images);
  const double wider = g_system.stopRadius;
  SetGhostFNumber(lens, 4.0 * std::sqrt(2.0), &g_system);
  EXPECT_NEAR(std::pow(g_system.stopRadius / wider, 2.0), 0.5, 1e-12);
  ComputeGhosts(g_system, 0.0, g_mirrored);
  for (int g = 0; g < g_system.count; ++g) {
    for (int c = 0; c < kLensChannels; ++c) {
      const double before = g_images[g].radius[c], after = g_mirrored[g].radius[c];
      ASSERT_GT(before, 0.0) << g;
      // 5e-3: near the axis ghosts are placed for tan 1e-3, where two nearly
      // equal discs of one ghost already slide apart a little.
      EXPECT_NEAR(after * after / (before * before), 0.5, 5e-3) << "ghost " << g << " channel " << c;
    }
  }
}

}  // namespace
