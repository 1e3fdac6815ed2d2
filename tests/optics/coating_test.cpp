// Reflectances: bare faces, the cemented face, and a quarter-wave layer
// against its closed form, lowest at its design wavelength.
#include <gtest/gtest.h>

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
