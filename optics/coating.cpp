#include "optics/coating.h"

#include <algorithm>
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

namespace {

// The Fresnel amplitude reflections of one interface from index na into nb,
// the angles' cosines ca and cb (Born and Wolf, section 1.5.2):
//   r_s = (na ca - nb cb) / (na ca + nb cb),  r_p = (nb ca - na cb) / (nb ca + na cb).
// One sign convention for both, so that the film's sum below holds for each.
struct Amplitudes {
  double s, p;
};

Amplitudes InterfaceAmplitudes(double na, double ca, double nb, double cb) {
  return {(na * ca - nb * cb) / (na * ca + nb * cb), (nb * ca - na * cb) / (nb * ca + na * cb)};
}

// |r|^2 for the two faces of a film whose round trip delays the wave by the
// phase delta: r = (r1 + r2 e^(-i delta)) / (1 + r1 r2 e^(-i delta)) (the Airy
// sum of the multiply reflected waves), so
//   |r|^2 = (r1^2 + r2^2 + 2 r1 r2 cos delta) / (1 + r1^2 r2^2 + 2 r1 r2 cos delta).
// Takes cos delta, which the s and p waves share.
double FilmReflectance(double r1, double r2, double cosDelta) {
  const double cross = 2.0 * r1 * r2 * cosDelta;
  return (r1 * r1 + r2 * r2 + cross) / (1.0 + r1 * r1 * r2 * r2 + cross);
}

// The cosine of the angle in a medium of index n for the Snell invariant
// n1 sin theta1 = `invariant`; negative when the wave cannot propagate there.
double CosineIn(double n, double invariant) {
  const double sine = invariant / n;
  const double square = 1.0 - sine * sine;
  return square < 0.0 ? -1.0 : std::sqrt(square);
}

}  // namespace

// Oblique incidence on n1 | layer | n2. Snell's law fixes n sin theta in
// every medium, so each angle's cosine follows from the incidence. A ray
// crossing the layer of thickness d at theta_c inside it, beside its
// neighbour reflected at the first face, runs the extra optical path
// 2 nc d / cos theta_c less the neighbour's 2 nc d tan theta_c sin theta_c
// (measured along the first face at the invariant), that is 2 nc d cos
// theta_c: the round trip phase is delta = 4 pi nc d cos theta_c / lambda (Born
// and Wolf 1.6.4). With d = lambda0 / (4 nc) the layer is a quarter wave only
// at normal incidence; tilted, cos theta_c < 1 moves its minimum to shorter
// wavelengths. s and p waves are independent; unpolarised light reflects
// their mean.
double SurfaceReflectanceAt(double n1, double n2, const LensCoating& coating,
                            double wavelengthNm, double cosIncidence) {
  const double c1 = std::clamp(cosIncidence, 0.0, 1.0);
  const double invariant = n1 * std::sqrt(1.0 - c1 * c1);
  const double c2 = CosineIn(n2, invariant);
  if (c2 < 0.0) {
    return 1.0;
  }
  const bool glassAndAir = (n1 == 1.0) != (n2 == 1.0);
  if (coating.kind != CoatingKind::QuarterWave || !glassAndAir) {
    const Amplitudes r = InterfaceAmplitudes(n1, c1, n2, c2);
    return 0.5 * (r.s * r.s + r.p * r.p);
  }
  const double nc = coating.ior;
  const double cc = CosineIn(nc, invariant);  // propagates: nc >= 1 and the air side does
  const Amplitudes first = InterfaceAmplitudes(n1, c1, nc, cc);
  const Amplitudes second = InterfaceAmplitudes(nc, cc, n2, c2);
  const double thickness = coating.wavelength / (4.0 * nc);
  const double cosDelta = std::cos(4.0 * kPi * nc * thickness * cc / wavelengthNm);
  return 0.5 * (FilmReflectance(first.s, second.s, cosDelta) +
                FilmReflectance(first.p, second.p, cosDelta));
}
