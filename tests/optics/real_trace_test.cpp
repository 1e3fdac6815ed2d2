// The program's own exact tracer and the third-order landings fitted to it:
// the tracer against the tests' independent trace ray by ray, its symmetry
// and the rays it loses, and the fit against traced rays off its grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "optics/ghosts.h"
#include "optics/landing_fit.h"
#include "optics/real_trace.h"
#include "tests/optics/ghost_compare.h"
#include "tests/optics/optics_presets.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr int kGreen = 1;

struct RayCase {
  double heightShare;  // of the front surface's clear radius
  double degrees;
};

// Rays across the front aperture and the view, none on a fit grid.
constexpr RayCase kRays[] = {{-0.83, 3.1}, {-0.37, 12.4}, {0.0, 7.7}, {0.21, 0.0},
                             {0.46, 17.9}, {0.72, 5.3},   {0.95, 1.7}};

// Every ray this tracer lands, the test trace lands at the same height. A few
// rays far outside the rims (one in eight here), which meet a later sphere only
// behind them, this tracer drops and the test trace still follows.
TEST(RealTrace, LandsWhereTheTestTraceDoesOnEveryGhostOfEveryPreset) {
  for (const std::string& name : PresetNames()) {
    const Lens lens = PresetLens(name);
    auto system = std::make_unique<GhostSystem>();
    ASSERT_TRUE(BuildGhostSystem(lens, 8.0, system.get())) << name;
    trace::TraceSetup free = trace::GreenSetup(lens, 8.0);
    free.iris.housingRadius = 0.0;
    int compared = 0;
    for (int g = 0; g < system->count; ++g) {
      const GhostPath& ghost = system->ghosts[g];
      const RealRoute route = {ghost.first, ghost.second, 550.0, system->imageDistance};
      for (const RayCase& ray : kRays) {
        const double y = ray.heightShare * lens.surfaces[0].diameter / 2.0;
        const double theta = ray.degrees * kDegree;
        RealLanding mine;
        const bool landed =
            TraceRealRay(lens, route, y, std::tan(theta), &mine) == RealFate::Landed;
        const trace::Path path = {ghost.second, ghost.first};
        const trace::TracedRay traced = trace::TraceRay(free, path, 0.0, y, theta);
        const bool kept = traced.fate == trace::Fate::Kept;
        const double theirs = traced.landing.y;
        EXPECT_TRUE(kept || !landed) << name << " ghost " << ghost.second << "-" << ghost.first
                                     << " y " << y << " at " << ray.degrees;
        if (landed && kept) {
          // Rounding only: the wide angle's steep ghost paths through 13
          // strongly curved surfaces spread it to a few parts in 1e9.
          EXPECT_NEAR(mine.height, theirs, 1e-8 * (1.0 + std::fabs(theirs)))
              << name << " ghost " << ghost.second << "-" << ghost.first << " y " << y << " at "
              << ray.degrees;
          ++compared;
        }
      }
    }
    // At least one ray a ghost on the average: the telephoto, whose field is
    // a few degrees, lands few of the rays at 12 and 18 degrees.
    EXPECT_GE(compared, system->count) << name;
  }
}

TEST(RealTrace, MirrorsARayThroughTheAxisAndCrossesTheStopOnItsWay) {
  const Lens lens = PresetLens("double-gauss-50");
  const int stop = StopIndex(lens);
  const RealRoute routes[] = {{-1, -1, 550.0, 36.0}, {0, 2, 450.0, 36.0}, {1, 9, 650.0, 36.0}};
  const int crossings[] = {1, 1, 3};
  for (int r = 0; r < 3; ++r) {
    RealLanding up, down;
    ASSERT_EQ(TraceRealRay(lens, routes[r], 2.5, 0.1, &up), RealFate::Landed) << r;
    ASSERT_EQ(TraceRealRay(lens, routes[r], -2.5, -0.1, &down), RealFate::Landed) << r;
    EXPECT_EQ(down.height, -up.height) << r;
    ASSERT_EQ(up.stopCrossings, crossings[r]) << r;
    for (int k = 0; k < up.stopCrossings; ++k) {
      EXPECT_EQ(down.stopHeights[k], -up.stopHeights[k]) << r;
      EXPECT_LT(std::fabs(up.stopHeights[k]), lens.surfaces[stop].diameter) << r;
    }
  }
}

// A plano-convex singlet, flat side first, in glass of 1.5: a ray in the
// glass meets the back sphere (radius 20) at incidence asin(y / 20), beyond
// the critical angle asin(1 / 1.5) once y > 13.3 mm; past y = 20 it misses
// the sphere altogether.
TEST(RealTrace, LosesRaysToTotalInternalReflectionAndToMissedSpheres) {
  const LensRow rows[] = {{0.0, 1.0, 1.0, 12.0}, {0.0, 8.0, 1.5, 44.0}, {-20.0, 1.0, 1.0, 44.0}};
  const Lens lens = LensFromRows(rows, 3, 0);
  const RealRoute direct = {-1, -1, 550.0, 30.0};
  RealLanding landing;
  EXPECT_EQ(TraceRealRay(lens, direct, 13.0, 0.0, &landing), RealFate::Landed);
  EXPECT_EQ(TraceRealRay(lens, direct, 13.6, 0.0, &landing), RealFate::TotalReflection);
  EXPECT_EQ(TraceRealRay(lens, direct, 20.5, 0.0, &landing), RealFate::Missed);
  // Snell's law at the sphere, by hand, for the ray at 10 mm: it leaves at
  // asin(1.5 sin i) to the normal, i = asin(10 / 20), and crosses the axis
  // after the vertex at 20 (1 - cos i) + the rest.
  ASSERT_EQ(TraceRealRay(lens, direct, 10.0, 0.0, &landing), RealFate::Landed);
  const double in = std::asin(0.5);
  const double out = std::asin(1.5 * std::sin(in));
  const double sag = 20.0 * (1.0 - std::cos(in));
  const double fall = std::tan(out - in);
  EXPECT_NEAR(landing.height, 10.0 - (30.0 + sag) * fall, 1e-9);
}

// Off the fit's grid, the fitted landing and stop heights of every ghost
// drawn at f/8 (brighter than one 8-bit level at a gain of 750, about what
// this lens needs on screen, whatever exposure factor its file sets) are
// within a fraction of the paraxial lines' error from the traced ones.
TEST(LandingFit, ReproducesTracedRaysOffItsGrid) {
  constexpr double kGain = 750.0;
  Lens lens = PresetLens("double-gauss-50");
  lens.exposure = 1.0;
  auto system = std::make_unique<GhostSystem>();
  auto images = std::make_unique<GhostImage[]>(kMaxGhosts);
  ASSERT_TRUE(BuildGhostSystem(lens, 8.0, system.get()));
  for (const double degrees : {2.5, 7.5, 12.5}) {
    const double t = std::tan(degrees * kDegree);
    ComputeGhosts(*system, t, images.get());
    double fitted = 0.0, paraxial = 0.0, worst = 0.0;
    int rays = 0;
    for (int g = 0; g < system->count; ++g) {
      if (images[g].intensity[kGreen] * kGain * 255.0 < 1.0) continue;
      const GhostPath& ghost = system->ghosts[g];
      const GhostChannel& ch = ghost.channels[kGreen];
      double low = -HUGE_VAL, high = HUGE_VAL;
      for (int k = 0; k < ch.crossingCount; ++k) {
        const double centre = -ch.crossings[k].ba * t / ch.crossings[k].aa;
        const double half = system->stopRadius / std::fabs(ch.crossings[k].aa);
        low = std::max(low, centre - half);
        high = std::min(high, centre + half);
      }
      for (const double share : {0.03, 0.29, 0.58, 0.83, 0.98}) {
        const double y = low + share * (high - low);
        RealLanding traced;
        const RealRoute route = {ghost.first, ghost.second, 550.0, system->imageDistance};
        ASSERT_EQ(TraceRealRay(lens, route, y, t, &traced), RealFate::Landed);
        const double errors[2] = {LandingAt(ch.a, ch.b, ch.cubic, y, t) - traced.height,
                                  ch.a * y + ch.b * t - traced.height};
        fitted += errors[0] * errors[0];
        paraxial += errors[1] * errors[1];
        worst = std::max(worst, std::fabs(errors[0]));
        for (int k = 0; k < ch.crossingCount; ++k) {
          const StopCrossing& c = ch.crossings[k];
          EXPECT_NEAR(LandingAt(c.aa, c.ba, c.cubic, y, t), traced.stopHeights[k], 0.1)
              << "ghost " << ghost.second << "-" << ghost.first << " crossing " << k;
        }
        ++rays;
      }
    }
    ASSERT_GE(rays, 15) << degrees;
    EXPECT_LE(std::sqrt(fitted / rays), 0.3 * std::sqrt(paraxial / rays)) << degrees;
    EXPECT_LE(worst, 0.3) << degrees;
  }
}

}  // namespace
