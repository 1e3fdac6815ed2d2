// The exact trace on its own, against truths derived by hand: a thick lens's
// focus, a plate's lateral shift, the critical angle, and a ghost whose
// path through a plano-convex lens can be followed with pencil and paper.
#include "tests/optics/exact_trace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using trace::Fate;
using trace::Path;
using trace::Ray;
using trace::TraceLens;

constexpr double kGreen = 550.0;
constexpr double kDegree = M_PI / 180.0;

double Curvature(double radius) { return radius == 0.0 ? 0.0 : 1.0 / radius; }

// One lens in air: front radius, back radius, centre thickness, index.
TraceLens Singlet(double front, double back, double thickness, double ior) {
  return {{front, thickness, ior, 0.0, 30.0, false}, {back, 0.0, 1.0, 0.0, 30.0, false}};
}

struct ThickLens {
  const char* name;
  double front, back, thickness, ior;
};

TEST(ExactTrace, FocusesASingletWhereTheThickLensFormulaSays) {
  const ThickLens cases[] = {
      {"biconvex", 50.0, -50.0, 4.0, 1.5},
      {"plano-convex, flat first", 0.0, -40.0, 3.0, 1.6},
      {"plano-convex, curve first", 40.0, 0.0, 3.0, 1.6},
      {"meniscus", 30.0, 80.0, 3.0, 1.7},
  };
  for (const ThickLens& c : cases) {
    const double c1 = Curvature(c.front), c2 = Curvature(c.back), n = c.ior;
    const double power = (n - 1.0) * (c1 - c2 + (n - 1.0) * c.thickness * c1 * c2 / n);
    const double efl = 1.0 / power;
    const double bfd = efl * (1.0 - (n - 1.0) * c.thickness * c1 / n);
    const trace::TracedFocus focus = trace::TraceFocus(Singlet(c.front, c.back, c.thickness, n), kGreen);
    EXPECT_NEAR(focus.efl, efl, 1e-6 * efl) << c.name;
    EXPECT_NEAR(focus.bfd, bfd, 1e-6 * efl) << c.name;
  }
}

TEST(ExactTrace, ShiftsARayThroughAPlateSideways) {
  const double thickness = 10.0, n = 1.5, height = 2.0;
  const TraceLens plate = Singlet(0.0, 0.0, thickness, n);
  for (double degrees : {0.0, 20.0, 45.0, 70.0}) {
    const double theta = degrees * kDegree;
    Ray out{};
    ASSERT_EQ(trace::TraceThrough(plate, kGreen, 0.0, trace::kDirect, height, theta, &out), Fate::Kept);
    const double s = std::sin(theta), c = std::cos(theta);
    EXPECT_NEAR(out.dir.z, c, 1e-12) << degrees;
    EXPECT_NEAR(out.dir.y, s, 1e-12) << degrees;
    // The distance from the unbent line through (0, height), below it.
    const double shift = s * out.at.z - c * (out.at.y - height);
    EXPECT_NEAR(shift, thickness * s * (1.0 - c / std::sqrt(n * n - s * s)), 1e-12) << degrees;
  }
}

// A flat front, then a sphere of radius -10: a ray parallel to the axis at
// height y meets the sphere at sin i = y / 10, so glass of index n turns back
// every ray above 10 / n.
TEST(ExactTrace, ReflectsTotallyBeyondTheCriticalAngle) {
  for (double n : {1.5, 1.8}) {
    const TraceLens lens = Singlet(0.0, -10.0, 5.0, n);
    const double critical = 10.0 / n;
    double passes = 0.0, reflects = critical * 1.2;
    Ray out{};
    ASSERT_EQ(trace::TraceThrough(lens, kGreen, 0.0, trace::kDirect, passes, 0.0, &out), Fate::Kept);
    ASSERT_EQ(trace::TraceThrough(lens, kGreen, 0.0, trace::kDirect, reflects, 0.0, &out),
              Fate::TotalReflection);
    while (reflects - passes > 1e-12) {
      const double middle = 0.5 * (passes + reflects);
      const bool kept = trace::TraceThrough(lens, kGreen, 0.0, trace::kDirect, middle, 0.0, &out) == Fate::Kept;
      (kept ? passes : reflects) = middle;
    }
    EXPECT_NEAR(passes, critical, 1e-9) << n;
    // Just under it, the ray leaves nearly grazing: Snell's n sin i = sin t.
    trace::TraceThrough(lens, kGreen, 0.0, trace::kDirect, 0.99 * critical, 0.0, &out);
    const double sinIn = 0.99 * critical / 10.0;
    const trace::Vec2 normal = {out.at.z - (5.0 - 10.0), out.at.y};  // from the centre, |normal| = 10
    const double sinOut = std::fabs(out.dir.z * normal.y - out.dir.y * normal.z) / 10.0;
    EXPECT_NEAR(sinOut, n * sinIn, 1e-12) << n;
  }
}

// A stop 10 mm before a plano-convex lens (flat front, back radius -50,
// 5 mm of glass of 1.5): f = 100 mm, and the image plane lies 100 mm after it.
TraceLens StopAndPlanoConvex() {
  return {{0.0, 10.0, 1.0, 0.0, 30.0, true}, {0.0, 5.0, 1.5, 0.0, 30.0, false}, {-50.0, 0.0, 1.0, 0.0, 30.0, false}};
}
// The same after a flat plate of 6 mm of glass of 1.5 and 4 mm of air.
TraceLens PlateAndPlanoConvex() {
  return {{0.0, 6.0, 1.5, 0.0, 30.0, false}, {0.0, 4.0, 1.0, 0.0, 30.0, true}, {0.0, 5.0, 1.5, 0.0, 30.0, false},
          {-50.0, 0.0, 1.0, 0.0, 30.0, false}};
}
constexpr Path kBackThenFront = {1, 2};

// Ghosts followed by hand, for a ray on the axis's side at height h:
// - back face, then front: the back face is a mirror of focal length 25 in
//   the glass, so the rays aim at 20 mm in front of the front face and reach
//   it at 0.8 h; the flat face turns them toward 20 mm behind itself, they
//   reach the back at 0.6 h aimed 15 mm past it, and leave focused at
//   1 / (0.5 / 50 + 1.5 / 15) = 9.09 mm, so they land at
//   -0.6 h (100 - 9.09) / 9.09 = -6 h.
// - through the plate, back face, then the plate's front: slope h / 25 in the
//   glass, 0.06 h in air, 0.04 h in the plate, so heights 0.8, 0.56, 0.32 h
//   back to the plate's front and 0.08, -0.16, -0.36 h forward to the back
//   face, which bends the slope -0.04 h * 1.5 by -0.36 h * 0.01 to -0.0564 h:
//   -0.36 h - 100 * 0.0564 h = -6 h. (That the landing is the same shows
//   that it depends only on the slope after the flat face: hence the exit
//   height is checked too.)
// - a ray entering on the axis at slope u, off the plano-convex's flat front,
//   back through the plate's back face to its front: it rises 4 u in the
//   plate, 4 u in the air, 4 u back, 4 u in the plate and 4 u forward in it,
//   4 u in the air and 3.33 u in the lens, to 27.33 u, where the back face
//   bends u / 1.5 to u - 0.2733 u; it lands at f u = 100 u.
struct HandGhost {
  const char* name;
  TraceLens lens;
  Path path;
  double height, slope;                   // entering, in units of 1e-4
  double exitHeight, exitSlope, landing;  // in the same units
};

TEST(ExactTrace, FollowsAGhostThroughTwoReflections) {
  const HandGhost cases[] = {
      {"back face, then front", StopAndPlanoConvex(), kBackThenFront, 1.0, 0.0, 0.6, -0.066, -6.0},
      {"back face, then the plate's front", PlateAndPlanoConvex(), {0, 3}, 1.0, 0.0, -0.36, -0.0564, -6.0},
      {"one face between the reflections", PlateAndPlanoConvex(), {0, 2}, 0.0, 1.0, 27.0 + 1.0 / 3.0,
       1.0 - 0.82 / 3.0, 100.0},
  };
  const double unit = 1e-4;
  for (const HandGhost& c : cases) {
    const trace::TraceSetup setup = trace::MakeSetup(c.lens, kGreen, 10.0, 100.0);
    EXPECT_NEAR(setup.imageDistance, 100.0, 1e-6) << c.name;
    const double height = c.height * unit, theta = std::atan(c.slope * unit);
    Ray out{};
    ASSERT_EQ(trace::TraceThrough(c.lens, kGreen, 0.0, c.path, height, theta, &out), Fate::Kept) << c.name;
    EXPECT_NEAR(out.at.y / unit, c.exitHeight, 1e-5) << c.name;
    EXPECT_NEAR(out.dir.y / out.dir.z / unit, c.exitSlope, 1e-5) << c.name;
    double landing = 0.0;
    ASSERT_EQ(trace::TraceToImage(setup, c.path, height, theta, &landing), Fate::Kept) << c.name;
    EXPECT_NEAR(landing / unit, c.landing, 1e-5) << c.name;
  }
}

TEST(ExactTrace, SetsTheStopAndTheChiefRayFromTheLensItself) {
  const trace::TraceSetup setup = trace::MakeSetup(StopAndPlanoConvex(), kGreen, 10.0, 100.0);
  EXPECT_NEAR(setup.stopRadius, 5.0, 1e-6);  // the stop is the entrance pupil: 100 / (2 * 10)
  EXPECT_NEAR(trace::MakeSetup(StopAndPlanoConvex(), kGreen, 10.0, 3.0).stopRadius, 3.0, 1e-12);
  EXPECT_NEAR(trace::ChiefImageHeight(setup, 1e-4), 100.0 * std::tan(1e-4), 1e-9);
}

TEST(ExactTrace, DispersesThroughTheAbbeNumber) {
  const double nd = 1.67, abbe = 47.0;
  EXPECT_NEAR(trace::TraceIndex(nd, abbe, 587.6), nd, 1e-12);
  EXPECT_NEAR(trace::TraceIndex(nd, abbe, 486.1) - trace::TraceIndex(nd, abbe, 656.3), (nd - 1.0) / abbe, 1e-12);
  EXPECT_GT(trace::TraceIndex(nd, abbe, 450.0), trace::TraceIndex(nd, abbe, 550.0));
  EXPECT_GT(trace::TraceIndex(nd, abbe, 550.0), trace::TraceIndex(nd, abbe, 650.0));
  EXPECT_EQ(trace::TraceIndex(nd, 0.0, 450.0), nd);
}

TEST(ExactTrace, TakesTheGhostsSpotFromTheRaysThatPassTheStop) {
  trace::TraceSetup setup = trace::MakeSetup(StopAndPlanoConvex(), kGreen, 10.0, 100.0);
  setup.stopRadius = 0.5;
  const trace::TracedSpot onAxis = trace::TraceSpot(setup, kBackThenFront, 0.0);
  ASSERT_TRUE(onAxis.followed);
  EXPECT_NEAR(onAxis.centre, 0.0, 1e-9);
  EXPECT_NEAR(onAxis.radius, 6.0 * 0.5, 0.01);  // paraxially 6 * the stop radius
  const trace::TracedSpot up = trace::TraceSpot(setup, kBackThenFront, 2.0 * kDegree);
  const trace::TracedSpot down = trace::TraceSpot(setup, kBackThenFront, -2.0 * kDegree);
  ASSERT_TRUE(up.followed && down.followed);
  EXPECT_NEAR(up.centre, -down.centre, 1e-6);
  EXPECT_NEAR(up.radius, down.radius, 1e-6);
  EXPECT_EQ(up.totalReflections, 0);
}

}  // namespace
