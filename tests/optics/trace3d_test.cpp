// The program's 3-D tracer against figures found without it: the double-
// Gauss's published focal length and back focus for near-axis rays, the skew
// invariant n (x dy - y dx) that a rotationally symmetric lens keeps at every
// face, normal-incidence Fresnel products, and small lenses built so that a
// ray meets total reflection, a sphere only behind it, a rim or a blade.
#include <gtest/gtest.h>

#include <cmath>

#include "optics/coating.h"
#include "optics/paraxial.h"
#include "optics/trace3d.h"
#include "tests/optics/optics_presets.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr TraceClips kNoClips = {false, 1.0, nullptr, 0.0};
constexpr TraceClips kRims = {true, 1.0, nullptr, 0.0};

// Published for the double-Gauss (Smith, Modern Lens Design): EFL 50.36 mm,
// BFD 36.11 mm at the d line. A ray parallel to the axis at a small height
// crosses it at the focus; one through the stop's centre at a small angle
// lands at EFL tan theta.
TEST(Trace3d, NearAxisRaysFocusAtThePublishedFocalLengthAndBackFocus) {
  const Lens lens = PresetLens("double-gauss-50");
  const TraceRoute route = {-1, -1, kDLineNm, 36.106};
  TraceResult r;
  ASSERT_EQ(TraceRay3d(lens, route, kRims, 0.0, 0.01, 0.0, &r), TraceFate::Landed);
  EXPECT_NEAR(r.landingY, 0.0, 2e-5);
  const double t = 1e-4;
  double y = 0.0;
  ASSERT_TRUE(FindChiefRay(lens, kDLineNm, t, &y));
  ASSERT_EQ(TraceRay3d(lens, route, kRims, 0.0, y, t, &r), TraceFate::Landed);
  EXPECT_NEAR(r.landingY / t, 50.36, 0.01);
  EXPECT_NEAR(r.stopY[0], 0.0, 1e-9);
  // A skew ray parallel to the axis focuses there too, whatever its azimuth.
  ASSERT_EQ(TraceRay3d(lens, route, kRims, 0.006, -0.008, 0.0, &r), TraceFate::Landed);
  EXPECT_NEAR(std::hypot(r.landingX, r.landingY), 0.0, 2e-5);
}

// The index of the medium each leg of `route` runs in, in the order of the
// meetings: leg k follows meeting k.
double LegIndex(const Lens& lens, const TraceRoute& route, int leg, double nm) {
  int forwardUntil = route.second < 0 ? lens.count : route.second;  // meetings 0..second
  if (leg < forwardUntil) return IndexAfterSurface(lens, leg, nm);
  if (route.second < 0) return 1.0;
  // After reflecting at `second` (meeting `second`): back through second-1 .. first.
  const int back = leg - route.second;  // 0: just reflected at second
  const int backLegs = route.second - route.first;
  if (back < backLegs) return IndexAfterSurface(lens, route.second - 1 - back, nm);
  const int forward = back - backLegs;  // 0: just reflected at first
  return IndexAfterSurface(lens, route.first + forward, nm);
}

// z of a meeting on surface s at (x, y): the vertex-side cap's sag.
double MeetingZ(const Lens& lens, int s, double x, double y) {
  double z = 0.0;
  for (int i = 0; i < s; ++i) z += lens.surfaces[i].thickness;
  const double r = lens.surfaces[s].radius;
  if (r == 0.0) return z;
  return z + r - std::copysign(std::sqrt(r * r - x * x - y * y), r);
}

// Every refraction and reflection at a surface of revolution keeps the
// ray's angular momentum about the axis, n (x dy - y dx) (the normal lies in
// a plane through the axis; Welford, Aberrations of Optical Systems, 5.3).
TEST(Trace3d, SkewRaysKeepTheirInvariantThroughEveryFaceOfAGhost) {
  const Lens lens = PresetLens("double-gauss-50");
  const TraceRoute routes[] = {{-1, -1, 550.0, 36.1}, {2, 6, 450.0, 36.1}, {1, 4, 650.0, 36.1}};
  const double rays[][3] = {{1.0, 0.5, 0.05}, {-1.0, 0.8, 0.1}, {0.8, -1.2, 0.15}};
  for (const TraceRoute& route : routes) {
    for (const auto& ray : rays) {
      SCOPED_TRACE(::testing::Message() << route.second << "-" << route.first << " x " << ray[0]);
      TraceResult r;
      ASSERT_EQ(TraceRay3d(lens, route, kNoClips, ray[0], ray[1], ray[2], &r), TraceFate::Landed);
      ASSERT_EQ(r.eventCount, TraceEventCount(lens, route));
      const double entering = ray[0] * ray[2] / std::sqrt(1.0 + ray[2] * ray[2]);
      for (int k = 0; k + 1 < r.eventCount; ++k) {
        const double z0 = MeetingZ(lens, r.surface[k], r.x[k], r.y[k]);
        const double z1 = MeetingZ(lens, r.surface[k + 1], r.x[k + 1], r.y[k + 1]);
        const double dx = r.x[k + 1] - r.x[k], dy = r.y[k + 1] - r.y[k], dz = z1 - z0;
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double n = LegIndex(lens, route, k, route.wavelengthNm);
        const double invariant = n * (r.x[k] * dy - r.y[k] * dx) / length;
        EXPECT_NEAR(invariant, entering, 1e-9) << "leg " << k;
      }
    }
  }
}

// On the axis every face is met normally: T is the product of the normal
// Fresnel factors, ((n1 - n2) / (n1 + n2))^2 for the two reflections and one
// less that for every other face crossed.
TEST(Trace3d, OnTheAxisTransmissionIsTheProductOfNormalFresnelFactors) {
  Lens lens = PresetLens("double-gauss-50");
  lens.coating.kind = CoatingKind::None;
  const double nm = 550.0;
  const auto reflect = [&](int s) {
    const double a = IndexAfterSurface(lens, s - 1, nm), b = IndexAfterSurface(lens, s, nm);
    return (a - b) * (a - b) / ((a + b) * (a + b));
  };
  double direct = 1.0;
  for (int s = 0; s < lens.count; ++s) direct *= 1.0 - reflect(s);
  TraceResult r;
  ASSERT_EQ(TraceRay3d(lens, {-1, -1, nm, 36.1}, kRims, 0.0, 0.0, 0.0, &r), TraceFate::Landed);
  EXPECT_NEAR(r.transmission, direct, 1e-12);
  // The ghost reflecting at 3 then 1 crosses 2 three times, 1 and 3 once
  // besides reflecting there, every other face once.
  double ghost = reflect(3) * reflect(1) * std::pow(1.0 - reflect(2), 3) * (1.0 - reflect(0)) *
                 (1.0 - reflect(1)) * (1.0 - reflect(3));
  for (int s = 4; s < lens.count; ++s) ghost *= 1.0 - reflect(s);
  ASSERT_EQ(TraceRay3d(lens, {1, 3, nm, 36.1}, kRims, 0.0, 0.0, 0.0, &r), TraceFate::Landed);
  EXPECT_NEAR(r.transmission / ghost, 1.0, 1e-12);
}

// A glass of 1.8 whose back is a sphere of radius 10: a ray parallel to the
// axis at height h meets it at asin(h / 10), past the critical angle
// asin(1 / 1.8) = 33.7 degrees from h = 5.56 mm.
TEST(Trace3d, TotalReflectionEndsARayAndASphereOnlyBehindItIsNoMeeting) {
  const LensRow plate[] = {{0.0, 5.0, 1.8, 30.0}, {10.0, 5.0, 1.0, 30.0}};
  const Lens lens = LensFromRows(plate, 2, -1);
  TraceResult r;
  const TraceRoute route = {-1, -1, 550.0, 10.0};
  EXPECT_EQ(TraceRay3d(lens, route, kNoClips, 0.0, 5.4, 0.0, &r), TraceFate::Landed);
  EXPECT_EQ(TraceRay3d(lens, route, kNoClips, 0.0, 5.7, 0.0, &r), TraceFate::TotalReflection);
  EXPECT_EQ(r.endedAt, 1);
  EXPECT_LT(r.tirMargin, 0.0);
  // A sphere of radius -5 with its vertex 2 mm in: at height 4.9 its cap on
  // the vertex's side lies at z = -2, behind a ray that has reached z = 0.
  const LensRow hollow[] = {{0.0, 2.0, 1.5, 30.0}, {-5.0, 5.0, 1.0, 30.0}};
  const Lens second = LensFromRows(hollow, 2, -1);
  EXPECT_EQ(TraceRay3d(second, route, kNoClips, 0.0, 1.0, 0.0, &r), TraceFate::Landed);
  EXPECT_EQ(TraceRay3d(second, route, kNoClips, 0.0, 4.9, 0.0, &r), TraceFate::Missed);
}

// A ray entering past the front rim is clipped there; one through the stop
// is cut by the blades exactly where a hexagon of the given corner radius
// (corners at 90 + 60 k degrees in the iris's frame) leaves it out.
TEST(Trace3d, RimsAndTheBladesClipWhereTheyStand) {
  const Lens lens = PresetLens("double-gauss-50");
  const TraceRoute route = {-1, -1, 550.0, 36.1};
  TraceResult r;
  EXPECT_EQ(TraceRay3d(lens, route, kRims, 0.0, 12.7, 0.0, &r), TraceFate::Clipped);
  EXPECT_EQ(r.endedAt, 0);
  EXPECT_EQ(TraceRay3d(lens, route, kNoClips, 0.0, 12.7, 0.0, &r), TraceFate::Landed);
  const double corner = 0.8 * lens.surfaces[5].diameter / 2.0;
  const IrisOpening iris = {{6, 0.0, 0.0}, lens.surfaces[5].diameter / 2.0, corner};
  const double azimuth = 1.1;
  const TraceClips blades = {true, 1.0, &iris, azimuth};
  int stopped = 0, passed = 0;
  for (int j = -12; j <= 12; ++j) {
    for (int i = -12; i <= 12; ++i) {
      const double x = 0.9 * i, y = 0.9 * j;
      TraceResult free;
      if (TraceRay3d(lens, route, kNoClips, x, y, 0.1, &free) != TraceFate::Landed ||
          free.overRim > 1.0) {
        continue;
      }
      // The stop point in the iris's frame: the meridional +y is azimuth + pi.
      const double px = -free.stopX[0] * std::sin(azimuth) - free.stopY[0] * std::cos(azimuth);
      const double py = free.stopX[0] * std::cos(azimuth) - free.stopY[0] * std::sin(azimuth);
      bool inside = true;
      for (int e = 0; e < 6; ++e) {
        const double a = e * 60.0 * kDegree;  // edge normals midway between corners
        inside = inside && px * std::cos(a) + py * std::sin(a) <= corner * std::cos(30.0 * kDegree);
      }
      const TraceFate fate = TraceRay3d(lens, route, blades, x, y, 0.1, &r);
      EXPECT_EQ(fate, inside ? TraceFate::Landed : TraceFate::Stopped) << x << ", " << y;
      ++(inside ? passed : stopped);
    }
  }
  EXPECT_GT(stopped, 20);
  EXPECT_GT(passed, 20);
}

// The rays of a light at `azimuth` travel away from it: the meridional +y is
// the opposite direction in the iris's frame, the lens upright as the picture.
TEST(Trace3d, TheMeridionalUpTurnsAwayFromTheLightInTheIrissFrame) {
  for (double azimuth : {0.0, 0.7, 2.0, -1.3}) {
    double x = 0.0, y = 0.0;
    TurnToIris(azimuth, 0.0, 1.0, &x, &y);
    EXPECT_NEAR(x, -std::cos(azimuth), 1e-15);
    EXPECT_NEAR(y, -std::sin(azimuth), 1e-15);
    TurnToIris(azimuth, 1.0, 0.0, &x, &y);  // +x: a quarter turn clockwise of it
    EXPECT_NEAR(x, -std::sin(azimuth), 1e-15);
    EXPECT_NEAR(y, std::cos(azimuth), 1e-15);
  }
}

}  // namespace
