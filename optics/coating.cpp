#include "optics/coating.h"

#include <cmath>

double FresnelReflectance(double n1, double n2) {
  const double r = (n1 - n2) / (n1 + n2);
  return r * r;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Air | layer | glass at normal incidence. With the two faces' amplitude
// reflections r1, r2 and the layer's phase thickness delta = 2 pi nc d /
// lambda, the waves reflected by the two faces sum to
// r = (r1 + r2 e^(-2 i delta)) / (1 + r1 r2 e^(-2 i delta)), whose squared
// magnitude is written out below. The result does not depend on the side the
// light comes from.
double SingleLayerReflectance(double air, double layer, double glass, double designNm,
                              double wavelengthNm) {
  const double r1 = (air - layer) / (air + layer);
  const double r2 = (layer - glass) / (layer + glass);
  const double thickness = designNm / (4.0 * layer);
  const double delta = 2.0 * kPi * layer * thickness / wavelengthNm;
  const double cross = 2.0 * r1 * r2 * std::cos(2.0 * delta);
  return (r1 * r1 + r2 * r2 + cross) / (1.0 + r1 * r1 * r2 * r2 + cross);
}

}  // namespace

double SurfaceReflectance(double n1, double n2, const LensCoating& coating,
                          double wavelengthNm) {
  const bool glassAndAir = (n1 == 1.0) != (n2 == 1.0);
  if (coating.kind != CoatingKind::QuarterWave || !glassAndAir) {
    return FresnelReflectance(n1, n2);
  }
  const double glass = n1 == 1.0 ? n2 : n1;
  return SingleLayerReflectance(1.0, coating.ior, glass, coating.wavelength, wavelengthNm);
}
