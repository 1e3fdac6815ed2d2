// Reflectances: bare faces, the cemented face, and a quarter-wave layer
// against its closed form, lowest at its design wavelength.
#include <gtest/gtest.h>

#include <cmath>

#include "optics/coating.h"

namespace {

constexpr LensCoating kMgF2At550 = {CoatingKind::QuarterWave, 1.38, 550.0};
constexpr LensCoating kNoCoating = {CoatingKind::None, 1.38, 550.0};

struct ReflectanceCase {
  double n1, n2;
  LensCoating coating;
  double wavelength;
  double percent, tolerance;
};

TEST(Coating, ReflectancesOfBareCementedAndCoatedFaces) {
  const ReflectanceCase cases[] = {
      {1.0, 1.67, kNoCoating, 550.0, 6.3, 0.05},      // bare glass in air
      {1.67, 1.0, kNoCoating, 550.0, 6.3, 0.05},      // the other way through
      {1.670, 1.699, kMgF2At550, 550.0, 0.0074, 0.0001},  // cemented: not coated
      {1.0, 1.0, kMgF2At550, 550.0, 0.0, 0.0},        // the stop: air on both sides
      {1.0, 1.67, kMgF2At550, 550.0, 0.43, 0.02},     // MgF2 on 1.67: about 0.4 %
      {1.67, 1.0, kMgF2At550, 550.0, 0.43, 0.02},     // either side of the face
      {1.0, 1.67, kMgF2At550, 650.0, 0.79, 0.03},     // about 0.8 %
      {1.0, 1.67, kMgF2At550, 450.0, 1.15, 0.05},     // about 1.2 %
  };
  for (const ReflectanceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n1 << " | " << c.n2 << " at " << c.wavelength);
    EXPECT_NEAR(100.0 * SurfaceReflectance(c.n1, c.n2, c.coating, c.wavelength), c.percent,
                c.tolerance);
  }
}

struct LayerCase {
  double layer, glass, designNm;
};

TEST(Coating, AQuarterWaveLayerIsLowestAtItsWavelengthWithTheClosedForm) {
  const LayerCase layers[] = {{1.38, 1.67, 550.0}, {1.38, 1.52, 500.0}, {1.45, 1.9, 600.0}};
  for (const LayerCase& l : layers) {
    SCOPED_TRACE(l.glass);
    const LensCoating coating = {CoatingKind::QuarterWave, l.layer, l.designNm};
    const double closed =
        (l.glass - l.layer * l.layer) / (l.glass + l.layer * l.layer);  // n0 = 1
    EXPECT_NEAR(SurfaceReflectance(1.0, l.glass, coating, l.designNm), closed * closed, 1e-15);
    double lowest = 1.0;
    double lowestAt = 0.0;
    for (double nm = 380.0; nm <= 780.0; nm += 1.0) {
      const double r = SurfaceReflectance(1.0, l.glass, coating, nm);
      if (r < lowest) {
        lowest = r;
        lowestAt = nm;
      }
    }
    EXPECT_EQ(lowestAt, l.designNm);
    EXPECT_LT(lowest, FresnelReflectance(1.0, l.glass));
  }
}

}  // namespace

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

struct ObliqueCase {
  double n1, n2;
  double degrees;
  double expected, tolerance;
};

}  // namespace

// Published values for crown glass of 1.5 (Hecht, Optics, 4.6): Rs and Rp at
// 45 degrees are 9.20 % and 0.85 %; at Brewster's angle atan(1.5) = 56.31 deg
// Rp vanishes and Rs is 14.79 %; from inside past the critical angle 41.81
// deg the light is reflected totally.
TEST(Coating, ObliqueReflectanceIsTheMeanOfSAndPWithItsPublishedValues) {
  const ObliqueCase cases[] = {
      {1.0, 1.5, 0.0, 0.04, 1e-12},
      {1.0, 1.5, 45.0, 0.5 * (0.0920 + 0.0085), 0.0002},
      {1.0, 1.5, 56.3099, 0.5 * 0.1479, 0.0002},
      {1.5, 1.0, 33.69, 0.5 * 0.1479, 0.0002},  // Brewster's from inside: the same face
      {1.5, 1.0, 41.0, 0.0, 1.0},               // below critical: partial
      {1.5, 1.0, 42.0, 1.0, 0.0},               // past it: total
      {1.0, 1.5, 89.9, 1.0, 0.02},              // grazing: nearly all of it
  };
  for (const ObliqueCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n1 << " | " << c.n2 << " at " << c.degrees);
    const double r =
        SurfaceReflectanceAt(c.n1, c.n2, kNoCoating, 550.0, std::cos(c.degrees * kDegree));
    if (c.tolerance == 1.0) {
      EXPECT_GT(r, 0.04);
      EXPECT_LT(r, 1.0);
    } else {
      EXPECT_NEAR(r, c.expected, c.tolerance);
    }
  }
}

// The layer's round trip phase is 4 pi nc d cos(theta_c) / lambda; for a
// layer between air and a denser glass both faces' reflections have one sign,
// so the film is darkest where the phase is pi: at lambda0 cos(theta_c). At
// normal incidence the angle-aware reflectance is the normal one.
TEST(Coating, ATiltedLayerIsDarkestAtAShorterWavelength) {
  for (double nm : {450.0, 550.0, 650.0}) {
    EXPECT_NEAR(SurfaceReflectanceAt(1.0, 1.67, kMgF2At550, nm, 1.0),
                SurfaceReflectance(1.0, 1.67, kMgF2At550, nm), 1e-15);
  }
  for (double degrees : {20.0, 40.0, 60.0}) {
    SCOPED_TRACE(degrees);
    const double sinLayer = std::sin(degrees * kDegree) / 1.38;
    const double expectedNm = 550.0 * std::sqrt(1.0 - sinLayer * sinLayer);
    double lowest = 1.0, lowestAt = 0.0;
    for (double nm = 380.0; nm <= 600.0; nm += 0.25) {
      const double r = SurfaceReflectanceAt(1.0, 1.67, kMgF2At550, nm, std::cos(degrees * kDegree));
      if (r < lowest) {
        lowest = r;
        lowestAt = nm;
      }
    }
    EXPECT_NEAR(lowestAt, expectedNm, 0.25);
    EXPECT_LT(lowestAt, 550.0);
  }
}
