// The exact trace on its own, against truths derived by hand: a thick lens's
// focus, a skew ray's shift through a plate, the critical angle, ghosts
// followed with pencil and paper, the sphere meeting ahead of the ray on the
// vertex's cap, rims and the iris, Fresnel's and Airy's reflectances, the
// double-Gauss's published figures, the lens's mirror symmetry, and the
// ghost figures' normalisation.
#include "tests/optics/exact_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/optics/exact_ghosts.h"
#include "tests/optics/optics_presets.h"

namespace {

using trace::Fate;
using trace::Path;
using trace::Ray;
using trace::TracedRay;
using trace::TraceSetup;
using trace::Vec3;

constexpr double kGreen = 550.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

double Curvature(double radius) { return radius == 0.0 ? 0.0 : 1.0 / radius; }

Lens Rows(std::initializer_list<LensRow> rows, int stop) {
  return LensFromRows(rows.begin(), static_cast<int>(rows.size()), stop);
}

// One lens in air, 30 mm across: front radius, back radius, thickness, index.
Lens Singlet(double front, double back, double thickness, double ior) {
  return Rows({{front, thickness, ior, 30.0}, {back, 0.0, 1.0, 30.0}}, -1);
}

TraceSetup Free(const Lens& lens) {
  TraceSetup setup = trace::MakeSetup(lens, kGreen, kGreen);
  setup.clipRims = false;
  return setup;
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

// A skew ray through a flat plate leaves parallel to itself, shifted
// sideways in its plane of incidence by t sin i (1 - cos i / sqrt(n^2 - sin^2 i)).
TEST(ExactTrace, ShiftsASkewRayThroughAPlateSideways) {
  const double thickness = 10.0, n = 1.5;
  const TraceSetup plate = Free(Singlet(0.0, 0.0, thickness, n));
  for (double degrees : {0.0, 20.0, 45.0, 70.0}) {
    const double i = degrees * kDegree, turn = 0.7;  // the plane of incidence turned off y-z
    const Vec3 dir = {std::sin(i) * std::cos(turn), std::sin(i) * std::sin(turn), std::cos(i)};
    const Vec3 from = {1.0, -2.0, -5.0};
    const TracedRay ray = trace::TraceFrom(plate, trace::kDirect, Ray{from, dir});
    ASSERT_EQ(ray.fate, Fate::Kept) << degrees;
    EXPECT_NEAR(ray.out.dir.x, dir.x, 1e-12);
    EXPECT_NEAR(ray.out.dir.y, dir.y, 1e-12);
    EXPECT_NEAR(ray.out.dir.z, dir.z, 1e-12);
    // The distance of the exit point from the unbent line.
    const Vec3 d = {ray.out.at.x - from.x, ray.out.at.y - from.y, ray.out.at.z - from.z};
    const double along = d.x * dir.x + d.y * dir.y + d.z * dir.z;
    const double off = std::sqrt(std::max(0.0, d.x * d.x + d.y * d.y + d.z * d.z - along * along));
    const double s = std::sin(i), c = std::cos(i);
    EXPECT_NEAR(off, thickness * s * (1.0 - c / std::sqrt(n * n - s * s)), 1e-11) << degrees;
  }
}

// A flat front, then a sphere of radius -10 12 mm behind it: a ray parallel to the axis at
// height y meets the sphere at sin i = y / 10, so glass of index n turns back
// every ray above 10 / n.
TEST(ExactTrace, EndsARayAtTotalInternalReflection) {
  for (double n : {1.5, 1.8}) {
    const TraceSetup lens = Free(Singlet(0.0, -10.0, 12.0, n));
    double passes = 0.0, reflects = 9.9;
    ASSERT_EQ(trace::TraceRay(lens, trace::kDirect, 0.0, passes, 0.0).fate, Fate::Kept);
    ASSERT_EQ(trace::TraceRay(lens, trace::kDirect, 0.0, reflects, 0.0).fate, Fate::TotalReflection);
    while (reflects - passes > 1e-12) {
      const double middle = 0.5 * (passes + reflects);
      (trace::TraceRay(lens, trace::kDirect, 0.0, middle, 0.0).fate == Fate::Kept ? passes : reflects) = middle;
    }
    EXPECT_NEAR(passes, 10.0 / n, 1e-9) << n;
    // Rotated about the axis, the same ray in 3-D meets the same fate.
    EXPECT_EQ(trace::TraceRay(lens, trace::kDirect, 0.6 * 1.01 * 10.0 / n, 0.8 * 1.01 * 10.0 / n, 0.0).fate,
              Fate::TotalReflection);
  }
}

// A stop 10 mm before a plano-convex lens (flat front, back radius -50,
// 5 mm of glass of 1.5): f = 100 mm, and the image plane lies 100 mm after it.
Lens StopAndPlanoConvex() { return Rows({{0.0, 10.0, 1.0, 30.0}, {0.0, 5.0, 1.5, 30.0}, {-50.0, 0.0, 1.0, 30.0}}, 0); }
// The same after a flat plate of 6 mm of glass of 1.5 and 4 mm of air.
Lens PlateAndPlanoConvex() {
  return Rows({{0.0, 6.0, 1.5, 30.0}, {0.0, 4.0, 1.0, 30.0}, {0.0, 5.0, 1.5, 30.0}, {-50.0, 0.0, 1.0, 30.0}}, 1);
}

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
//   -0.36 h - 100 * 0.0564 h = -6 h.
// - a ray entering on the axis at slope u, off the plano-convex's flat front,
//   back through the plate's back face to its front: it rises 4 u in the
//   plate, 4 u in the air, 4 u back, 4 u in the plate and 4 u forward in it,
//   4 u in the air and 3.33 u in the lens, to 27.33 u, where the back face
//   bends u / 1.5 to u - 0.2733 u; it lands at f u = 100 u.
struct HandGhost {
  const char* name;
  Lens lens;
  Path path;
  double height, slope;                   // entering, in units of 1e-4
  double exitHeight, exitSlope, landing;  // in the same units
};

TEST(ExactTrace, FollowsAGhostThroughTwoReflections) {
  const HandGhost cases[] = {
      {"back face, then front", StopAndPlanoConvex(), {2, 1}, 1.0, 0.0, 0.6, -0.066, -6.0},
      {"back face, then the plate's front", PlateAndPlanoConvex(), {3, 0}, 1.0, 0.0, -0.36, -0.0564, -6.0},
      {"one face between the reflections", PlateAndPlanoConvex(), {2, 0}, 0.0, 1.0, 27.0 + 1.0 / 3.0,
       1.0 - 0.82 / 3.0, 100.0},
  };
  const double unit = 1e-4;
  for (const HandGhost& c : cases) {
    const TraceSetup setup = trace::MakeSetup(c.lens, kGreen, kGreen);
    EXPECT_NEAR(setup.imageZ - setup.vertexZ[c.lens.count - 1], 100.0, 1e-6) << c.name;
    const TracedRay ray = trace::TraceRay(setup, c.path, 0.0, c.height * unit, std::atan(c.slope * unit));
    ASSERT_EQ(ray.fate, Fate::Kept) << c.name;
    EXPECT_NEAR(ray.out.at.y / unit, c.exitHeight, 1e-5) << c.name;
    EXPECT_NEAR(ray.out.dir.y / ray.out.dir.z / unit, c.exitSlope, 1e-5) << c.name;
    EXPECT_NEAR(ray.landing.y / unit, c.landing, 1e-5) << c.name;
    EXPECT_EQ(ray.landing.x, 0.0) << c.name;
  }
}

// A sphere of radius 20 (centre at z = 20) seen from rays that are not all
// in front of its vertex. The meeting is the first root ahead of the ray on
// the cap around the vertex; a root behind the ray, or on the far half, is
// no meeting. (The old rule, the root nearer the vertex whatever its sign,
// took the first three.)
TEST(ExactTrace, MeetsASphereOnlyAheadOfTheRayOnTheVertexCap) {
  const TraceSetup setup = Free(Singlet(20.0, 0.0, 5.0, 1.5));
  struct Case {
    const char* name;
    Ray ray;
    bool meets;
    double z;  // of the meeting
  };
  const double sag5 = 20.0 - std::sqrt(400.0 - 25.0);
  const Case cases[] = {
      {"past the cap, going on", {{0.0, 5.0, 3.0}, {0.0, 0.0, 1.0}}, false, 0.0},
      {"past the cap, inside the sphere", {{0.0, 0.0, 10.0}, {0.0, 0.0, 1.0}}, false, 0.0},
      {"towards the far half only", {{0.0, 19.0, 15.0}, {0.0, 0.0, 1.0}}, false, 0.0},
      {"in front, going backwards", {{0.0, 5.0, -1.0}, {0.0, 0.0, -1.0}}, false, 0.0},
      {"in front, towards the cap", {{0.0, 5.0, -1.0}, {0.0, 0.0, 1.0}}, true, sag5},
      {"inside, back towards the cap", {{0.0, 5.0, 10.0}, {0.0, 0.0, -1.0}}, true, sag5},
  };
  for (const Case& c : cases) {
    Vec3 hit{}, normal{};
    EXPECT_EQ(trace::Intersect(setup, 0, c.ray, &hit, &normal), c.meets) << c.name;
    if (c.meets) {
      EXPECT_NEAR(hit.z, c.z, 1e-12) << c.name;
    }
  }
  // Without cancellation: a sag of 5e-13 mm on a sphere of 1e6 mm at 1 mm.
  const TraceSetup flat = Free(Singlet(1e6, 0.0, 5.0, 1.5));
  Vec3 hit{}, normal{};
  ASSERT_TRUE(trace::Intersect(flat, 0, Ray{{1.0, 0.0, -1.0}, {0.0, 0.0, 1.0}}, &hit, &normal));
  EXPECT_NEAR(hit.z / 5e-7, 1.0, 1e-6);
}

// A plate whose back face is 10 mm across, a stop of 6 mm before it: each
// clips where it should, and says where.
TEST(ExactTrace, ClipsAtEveryRimAndAtTheStopsOpening) {
  const Lens lens = Rows({{0.0, 2.0, 1.0, 6.0}, {0.0, 5.0, 1.5, 30.0}, {0.0, 0.0, 1.0, 10.0}}, 0);
  TraceSetup setup = trace::MakeSetup(lens, kGreen, kGreen);
  // At 30 degrees a ray climbs 2 tan 30 to the plate and 5 tan(asin(sin 30 / 1.5)) in it.
  const double climb = 2.0 * std::tan(30.0 * kDegree) + 5.0 * std::tan(std::asin(0.5 / 1.5));
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 0.0, 2.9, 0.0).fate, Fate::Kept);
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 2.2, 2.1, 0.0).fate, Fate::Stopped);
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 2.2, 2.1, 0.0).lostAt, 0);
  // Climbing to 4.9 and 5.1 at the back face (the stop passes both).
  const double y0 = 4.9 - climb, y1 = 5.1 - climb;
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 0.0, y0, 30.0 * kDegree).fate, Fate::Kept);
  const TracedRay clipped = trace::TraceRay(setup, trace::kDirect, 0.0, y1, 30.0 * kDegree);
  EXPECT_EQ(clipped.fate, Fate::Clipped);
  EXPECT_EQ(clipped.lostAt, 2);
  setup.clipRims = false;
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 0.0, y1, 30.0 * kDegree).fate, Fate::Kept);
  // A hexagonal iris closed to a quarter of the area: a ray through a corner's
  // direction passes farther out than one through a side's middle.
  setup.iris = trace::OpenIris(6, 0.0, 0.0, 3.0, 0.25);
  const double inradius = setup.iris.cornerRadius * std::cos(kPi / 6.0);
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 0.0, 0.99 * setup.iris.cornerRadius, 0.0).fate, Fate::Kept);
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 1.01 * inradius, 0.0, 0.0).fate, Fate::Stopped);
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 0.99 * inradius, 0.0, 0.0).fate, Fate::Kept);
  // Turned by 90 degrees into the iris's frame, the sides and corners swap.
  setup.irisTurn = 0.5 * kPi;
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 0.0, 1.01 * inradius, 0.0).fate, Fate::Stopped);
  EXPECT_EQ(trace::TraceRay(setup, trace::kDirect, 0.99 * setup.iris.cornerRadius, 0.0, 0.0).fate, Fate::Kept);
}

TEST(ExactIris, IsTheHousingWideOpenAndThePolygonStoppedDown) {
  const double housing = 4.0;
  for (int blades : {5, 6, 7, 8, 16}) {
    const trace::Iris open = trace::OpenIris(blades, 0.0, 0.0, housing, 1.0);
    EXPECT_NEAR(trace::IrisArea(open), kPi * housing * housing, 1e-6) << blades;
    for (const double ratio : {0.9, 0.5, 0.25, 1.0 / 64.0}) {
      const trace::Iris iris = trace::OpenIris(blades, 0.0, 17.0, housing, ratio);
      EXPECT_NEAR(trace::IrisArea(iris) / (ratio * kPi * housing * housing), 1.0, 1e-6) << blades;
    }
    // Closed until its corners clear the housing, it is the n-gon of that
    // area: n tan(pi / n) r_in^2.
    const trace::Iris closed = trace::OpenIris(blades, 0.0, 0.0, housing, 0.25);
    ASSERT_LT(closed.cornerRadius, housing);
    const double inradius = closed.cornerRadius * std::cos(kPi / blades);
    EXPECT_NEAR(blades * std::tan(kPi / blades) * inradius * inradius, 0.25 * kPi * housing * housing, 1e-5);
    EXPECT_NEAR(trace::IrisEdgeRadius(closed, 0.5 * kPi), closed.cornerRadius, 1e-12);  // a corner up
    EXPECT_TRUE(trace::InsideIris(closed, 0.0, 0.999 * closed.cornerRadius));
    EXPECT_FALSE(trace::InsideIris(closed, 0.0, 1.001 * closed.cornerRadius));
  }
  // Round: the disc of the area; roundness 1: the corner circle.
  EXPECT_NEAR(trace::IrisEdgeRadius(trace::OpenIris(0, 0.0, 0.0, housing, 0.25), 1.0), 2.0, 1e-12);
  const trace::Iris bowed = trace::OpenIris(6, 1.0, 0.0, housing, 0.25);
  EXPECT_NEAR(trace::IrisEdgeRadius(bowed, 0.3), trace::IrisEdgeRadius(bowed, 1.1), 1e-9);
  EXPECT_NEAR(bowed.cornerRadius, 2.0, 1e-6);
}

TEST(ExactTrace, ReflectsAsFresnelAndAirySay) {
  // Bare glass of 1.5: 4 % at normal incidence, nothing of p at Brewster's angle.
  EXPECT_NEAR(trace::FresnelReflectance(1.0, 1.5, 1.0), 0.04, 1e-15);
  const double brewster = std::atan(1.5);
  const double cosT = std::cos(0.5 * kPi - brewster);
  const double rs = (std::cos(brewster) - 1.5 * cosT) / (std::cos(brewster) + 1.5 * cosT);
  EXPECT_NEAR(trace::FresnelReflectance(1.0, 1.5, std::cos(brewster)), 0.5 * rs * rs, 1e-15);
  // The same from inside at the matching angle; all of it past the critical angle.
  const double inside = std::sqrt(1.0 - std::pow(std::sin(brewster) / 1.5, 2));
  EXPECT_NEAR(trace::FresnelReflectance(1.5, 1.0, inside), 0.5 * rs * rs, 1e-15);
  EXPECT_EQ(trace::FresnelReflectance(1.5, 1.0, std::cos(std::asin(1.0 / 1.5) + 1e-6)), 1.0);
  // MgF2 (1.38) on 1.67 glass, a quarter wave at 550 nm: ((ns - nc^2) / (ns + nc^2))^2
  // there, more off it (0.79 % at 650, 1.15 % at 450 by the layer's formula).
  const double nc2 = 1.38 * 1.38;
  EXPECT_NEAR(trace::CoatedReflectance(1.0, 1.67, 1.0, 1.38, 550.0, 550.0),
              std::pow((1.67 - nc2) / (1.67 + nc2), 2), 1e-15);
  EXPECT_NEAR(trace::CoatedReflectance(1.0, 1.67, 1.0, 1.38, 550.0, 650.0), 0.0079, 0.0001);
  EXPECT_NEAR(trace::CoatedReflectance(1.0, 1.67, 1.0, 1.38, 550.0, 450.0), 0.0115, 0.0001);
  // Seen from the glass at the matching angle, the same (a lossless film).
  const double air = std::cos(35.0 * kDegree);
  const double glass = std::sqrt(1.0 - std::pow(std::sin(35.0 * kDegree) / 1.67, 2));
  EXPECT_NEAR(trace::CoatedReflectance(1.0, 1.67, air, 1.38, 550.0, 480.0),
              trace::CoatedReflectance(1.67, 1.0, glass, 1.38, 550.0, 480.0), 1e-14);
  // Tilted, the layer's minimum moves to shorter wavelengths: cos(theta_c) of the phase.
  const auto darkest = [](double degrees) {
    double best = 0.0, lowest = 1.0;
    for (double nm = 380.0; nm <= 720.0; nm += 0.5) {
      const double r = trace::CoatedReflectance(1.0, 1.67, std::cos(degrees * kDegree), 1.38, 550.0, nm);
      if (r < lowest) lowest = r, best = nm;
    }
    return best;
  };
  EXPECT_NEAR(darkest(0.0), 550.0, 0.5);
  const double cosC = std::sqrt(1.0 - std::pow(std::sin(40.0 * kDegree) / 1.38, 2));
  EXPECT_NEAR(darkest(40.0), 550.0 * cosC, 6.0);
  EXPECT_LT(darkest(40.0), 520.0);
}

TEST(ExactTrace, DispersesThroughTheAbbeNumber) {
  const double nd = 1.67, abbe = 47.0;
  EXPECT_NEAR(trace::TraceIndex(nd, abbe, 587.6), nd, 1e-12);
  EXPECT_NEAR(trace::TraceIndex(nd, abbe, 486.1) - trace::TraceIndex(nd, abbe, 656.3), (nd - 1.0) / abbe, 1e-12);
  EXPECT_GT(trace::TraceIndex(nd, abbe, 450.0), trace::TraceIndex(nd, abbe, 550.0));
  EXPECT_GT(trace::TraceIndex(nd, abbe, 550.0), trace::TraceIndex(nd, abbe, 650.0));
  EXPECT_EQ(trace::TraceIndex(nd, 0.0, 450.0), nd);
}

// The figures computed from the table by the notes and the preset's comment.
TEST(ExactTrace, FindsTheDoubleGausssPublishedFocus) {
  const Lens lens = PresetLens("double-gauss-50");
  const trace::TracedFocus d = trace::TraceFocus(lens, trace::kDLineNm);
  EXPECT_NEAR(d.efl, 50.36, 0.005);
  EXPECT_NEAR(d.bfd, 36.11, 0.005);
  EXPECT_NEAR(d.efl / (2.0 * d.pupilRadius), 2.03, 0.005);
  const trace::LensFigures green = trace::FiguresOf(lens);
  EXPECT_NEAR(green.pixelsPerMm, 724.26 / green.efl, 1e-3);
  EXPECT_EQ(trace::GhostPaths(lens).size(), 45u);
  // The light's image: EFL tan theta near the axis, and the chief ray's
  // entrance height crosses the stop's centre.
  const TraceSetup setup = trace::ChannelSetup(lens, trace::kGreenChannel, 8.0);
  EXPECT_NEAR(trace::ChiefImageY(setup, 1e-4), green.efl * std::tan(1e-4), 1e-8);
  const double y = trace::ChiefEntrance(setup, 10.0 * kDegree);
  EXPECT_NEAR(trace::TraceRay(setup, trace::kDirect, 0.0, y, 10.0 * kDegree).stopY[0], 0.0, 1e-10);
}

// The plane of the light and the axis is a mirror plane, and (x, y, theta)
// -> (-x, -y, -theta) is a half turn: every ghost's ray obeys both exactly,
// and keeps its transmission.
TEST(ExactTrace, KeepsTheLenssSymmetries) {
  const Lens lens = PresetLens("double-gauss-50");
  TraceSetup setup = trace::ChannelSetup(lens, 2, 4.0);
  setup.iris = trace::OpenIris(0, 0.0, 0.0, setup.iris.housingRadius, 0.5);  // round: symmetric
  int kept = 0;
  for (const Path& path : trace::GhostPaths(lens)) {
    for (const double x : {0.7, 2.3}) {
      const TracedRay a = trace::TraceRay(setup, path, x, -1.9, 12.0 * kDegree);
      const TracedRay mirrored = trace::TraceRay(setup, path, -x, -1.9, 12.0 * kDegree);
      const TracedRay turned = trace::TraceRay(setup, path, -x, 1.9, -12.0 * kDegree);
      ASSERT_EQ(a.fate, mirrored.fate);
      ASSERT_EQ(a.fate, turned.fate);
      if (a.fate != Fate::Kept) continue;
      ++kept;
      EXPECT_NEAR(mirrored.landing.x, -a.landing.x, 1e-12);
      EXPECT_NEAR(mirrored.landing.y, a.landing.y, 1e-12);
      EXPECT_NEAR(turned.landing.x, -a.landing.x, 1e-12);
      EXPECT_NEAR(turned.landing.y, -a.landing.y, 1e-12);
      EXPECT_NEAR(turned.transmission, a.transmission, 1e-15);
      EXPECT_GT(a.transmission, 0.0);
      EXPECT_LT(a.transmission, 0.01);  // two reflections of a coated lens
    }
  }
  EXPECT_GE(kept, 20);
}

// Energy: through a bare plate at normal incidence the light keeps (1 - R)^2
// and its ghost R^2 (1 - R)^2; a stop (1 mm across) in front, the light's
// flux is that times the stop's share of the full pupil, and one stop down
// halves it. The hand ghost back face - front lands at -6 h.
Lens SmallStopAndPlanoConvex() {
  return Rows({{0.0, 10.0, 1.0, 1.0}, {0.0, 5.0, 1.5, 30.0}, {-50.0, 0.0, 1.0, 30.0}}, 0);
}

TEST(ExactGhosts, CountTheFluxOverTheFullPupil) {
  const Lens lens = SmallStopAndPlanoConvex();
  const double r = 0.04;
  TraceSetup setup = trace::MakeSetup(lens, kGreen, kGreen);
  EXPECT_NEAR(trace::TraceRay(setup, {2, 1}, 0.0, 0.0, 0.0).transmission, r * r * (1 - r) * (1 - r), 1e-15);
  const trace::LensFigures figures = trace::FiguresOf(lens);
  EXPECT_NEAR(figures.pupilRadius, 0.5, 1e-9);
  for (const double ratio : {1.0, 0.5}) {
    setup.iris = trace::OpenIris(0, 0.0, 0.0, 0.5, ratio);
    const trace::GhostStats light = trace::StatsOf(trace::TraceGhostGrid(setup, trace::kDirect, 0.0, 400), 0.5);
    // Near the axis the faces' R hardly changes: (1 - R)^2 to 0.1 %.
    EXPECT_NEAR(light.flux / ((1 - r) * (1 - r) * ratio), 1.0, 0.003) << ratio;
    const trace::GhostStats ghost = trace::StatsOf(trace::TraceGhostGrid(setup, {2, 1}, 0.0, 400), 0.5);
    EXPECT_NEAR(ghost.flux / (r * r * (1 - r) * (1 - r) * ratio), 1.0, 0.01) << ratio;
    EXPECT_NEAR(ghost.centre[0], 0.0, 1e-9);
    EXPECT_NEAR(ghost.centre[1], 0.0, 1e-9);
    EXPECT_NEAR(ghost.extent[0], -ghost.extent[1], 1e-9);
    EXPECT_NEAR(ghost.extent[1] / (6.0 * 0.5 * std::sqrt(ratio)), 1.0, 0.01);
  }
}

TEST(ExactGhosts, OverlapsSupportsByArea) {
  const TraceSetup setup = trace::MakeSetup(SmallStopAndPlanoConvex(), kGreen, kGreen);
  const trace::GhostGrid grid = trace::TraceGhostGrid(setup, {2, 1}, 0.0, 200);
  trace::ImageMask a = trace::EmptyMask(-4.0, 4.0, -4.0, 4.0, 160);
  trace::ImageMask b = a;
  trace::MarkGrid(grid, &a);
  trace::MarkGrid(grid, &b);
  EXPECT_EQ(trace::Overlap(a, b), 1.0);
  long on = 0;
  for (unsigned char c : a.on) on += c;
  EXPECT_NEAR(static_cast<double>(on) * a.cell * a.cell / (kPi * 3.0 * 3.0), 1.0, 0.02);  // the disc of radius 6 r
  // Shifted by half its radius, two discs overlap by 2 acos(1/4) - (1/2) sqrt(1 - 1/16) over pi.
  std::vector<unsigned char> shifted(b.on.size(), 0);
  const int by = static_cast<int>(std::lround(1.5 / b.cell));
  for (int j = 0; j < b.side; ++j) {
    for (int i = by; i < b.side; ++i) shifted[j * b.side + i] = b.on[j * b.side + i - by];
  }
  b.on = shifted;
  const double lens2 = 2.0 * std::acos(0.25) - 0.5 * std::sqrt(1.0 - 1.0 / 16.0);
  EXPECT_NEAR(trace::Overlap(a, b), lens2 / (2.0 * kPi - lens2), 0.02);
}

}  // namespace
