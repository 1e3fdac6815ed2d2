// The ghosts: one per pair of refracting surfaces, at the centre for a light
// on the axis, mirrored with the light, and gone once the stop's discs no
// longer overlap.
#include <gtest/gtest.h>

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
      {"double-gauss-50", 45, 25}, {"cooke-triplet", 15, 8}, {"telephoto-100", 28, 16}};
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
  for (const char* preset : kPresetNames) {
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
  for (const char* preset : kPresetNames) {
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

// A ghost that crosses the stop once is the stop's disc moved: its size does
// not change off the axis, and it is never cut.
TEST(Ghosts, AGhostCrossingTheStopOnceKeepsItsSizeOffTheAxis) {
  ASSERT_TRUE(BuildGhostSystem(PresetLens("double-gauss-50"), 8.0, &g_system));
  const int g = GhostIndex(8, 10);
  ASSERT_EQ(g_system.ghosts[g].channels[1].crossingCount, 1);
  ComputeGhosts(g_system, 0.0, g_images);
  ComputeGhosts(g_system, std::tan(10.0 * kDegree), g_mirrored);
  EXPECT_DOUBLE_EQ(g_mirrored[g].radius[1], g_images[g].radius[1]);
  EXPECT_DOUBLE_EQ(g_mirrored[g].intensity[1], g_images[g].intensity[1]);
  EXPECT_NEAR(g_mirrored[g].ratio[1], g_images[g].ratio[1], 1e-12);
}

// The brightness on the axis: the two reflectances spread over the ghost's
// area relative to the entrance's, R_i R_j / A^2, times the exposure; a ghost
// smaller than the sun's image is spread over that image instead.
TEST(Ghosts, BrightnessIsTheReflectancesOverTheAreaHeldToTheSunsImage) {
  Lens lens = PresetLens("double-gauss-50");
  lens.exposure = 2.0;
  ASSERT_TRUE(BuildGhostSystem(lens, 8.0, &g_system));
  EXPECT_NEAR(g_system.sunImageRadius, g_system.efl[1] * std::tan(0.265 * kDegree), 1e-12);
  EXPECT_NEAR(g_system.sunImageRadius, 0.23, 0.005);
  ComputeGhosts(g_system, 0.0, g_images);
  int clamped = 0;
  for (int g = 0; g < g_system.count; ++g) {
    const GhostChannel& ch = g_system.ghosts[g].channels[1];
    const double unclamped = ch.reflectance * 2.0 / (ch.a * ch.a);
    const double radius = g_images[g].radius[1];
    const double atTheSunsSize =
        unclamped * std::pow(radius / g_system.sunImageRadius, 2.0);
    const bool focused = radius < g_system.sunImageRadius;
    EXPECT_NEAR(g_images[g].intensity[1], focused ? atTheSunsSize : unclamped, 1e-9 * unclamped)
        << g;
    clamped += focused;
  }
  EXPECT_EQ(clamped, 2);  // (4, 8) and (1, 9)
}

TEST(Ghosts, ChangingTheFNumberMovesOnlyTheStop) {
  const Lens lens = PresetLens("double-gauss-50");
  ASSERT_TRUE(BuildGhostSystem(lens, 8.0, &g_system));
  EXPECT_DOUBLE_EQ(g_system.stopRadius, StopRadiusAt(lens, 8.0));
  ComputeGhosts(g_system, 0.0, g_images);
  SetGhostFNumber(lens, 16.0, &g_system);
  ComputeGhosts(g_system, 0.0, g_mirrored);
  const int g = GhostIndex(8, 10);
  EXPECT_NEAR(g_mirrored[g].radius[1] * 2.0, g_images[g].radius[1], 1e-12);
  EXPECT_DOUBLE_EQ(g_mirrored[g].ratio[1], g_images[g].ratio[1]);
  SetGhostFNumber(lens, 1.0, &g_system);  // faster than the lens: fully open
  EXPECT_DOUBLE_EQ(g_system.stopRadius, 17.1 / 2.0);
}

}  // namespace
