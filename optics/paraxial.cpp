#include "optics/paraxial.h"

#include <cmath>

RayMatrix operator*(const RayMatrix& later, const RayMatrix& earlier) {
  return {later.a * earlier.a + later.b * earlier.c, later.a * earlier.b + later.b * earlier.d,
          later.c * earlier.a + later.d * earlier.c, later.c * earlier.b + later.d * earlier.d};
}

RayMatrix Translation(double distance) { return {1.0, distance, 0.0, 1.0}; }

// Snell's law for small angles at height y on a sphere whose normal there
// makes the angle -y/R with the axis: n1 (u + y/R) = n2 (u' + y/R).
RayMatrix Refraction(double n1, double n2, double radius) {
  const double power = radius == 0.0 ? 0.0 : (n1 - n2) / (n2 * radius);
  return {1.0, 0.0, power, n1 / n2};
}

// A mirror of radius R bends a ray at height y by -2y/R towards the axis
// direction it came from; counted along the new direction of travel the slope
// becomes u + 2y/R.
RayMatrix Reflection(double radius) {
  return {1.0, 0.0, radius == 0.0 ? 0.0 : 2.0 / radius, 1.0};
}

double IndexAt(double indexD, double abbe, double wavelengthNm) {
  if (abbe <= 0.0 || indexD <= 1.0) {
    return indexD;
  }
  const auto inverseSquare = [](double nm) { return 1.0 / (nm * nm); };
  const double slope =
      (indexD - 1.0) / (abbe * (inverseSquare(kFLineNm) - inverseSquare(kCLineNm)));
  return indexD + slope * (inverseSquare(wavelengthNm) - inverseSquare(kDLineNm));
}

double IndexAfterSurface(const Lens& lens, int surface, double wavelengthNm) {
  if (surface < 0) {
    return 1.0;
  }
  const LensSurface& s = lens.surfaces[surface];
  return IndexAt(s.ior, s.abbe, wavelengthNm);
}

namespace {

// From just before the first surface to just after `last` (no translation
// after it).
RayMatrix MatrixThrough(const Lens& lens, int last, double wavelengthNm) {
  RayMatrix m = Translation(0.0);
  for (int i = 0; i <= last; ++i) {
    const LensSurface& s = lens.surfaces[i];
    if (i > 0) {
      m = Translation(lens.surfaces[i - 1].thickness) * m;
    }
    m = Refraction(IndexAfterSurface(lens, i - 1, wavelengthNm),
                   IndexAfterSurface(lens, i, wavelengthNm), s.radius) *
        m;
  }
  return m;
}

}  // namespace

RayMatrix LensMatrix(const Lens& lens, double wavelengthNm) {
  return MatrixThrough(lens, lens.count - 1, wavelengthNm);
}

int StopIndex(const Lens& lens) {
  for (int i = 0; i < lens.count; ++i) {
    if (lens.surfaces[i].stop) {
      return i;
    }
  }
  return -1;
}

LensFocus FocusOf(const Lens& lens, double wavelengthNm) {
  const RayMatrix m = LensMatrix(lens, wavelengthNm);
  if (!(m.c < 0.0) || !std::isfinite(m.c)) {
    return {0.0, 0.0, false};
  }
  const double efl = -1.0 / m.c;
  const double bfd = -m.a / m.c;
  return {efl, bfd, std::isfinite(efl) && std::isfinite(bfd) && bfd > 0.0};
}

// A ray from the axial point at infinity entering at height y reaches the stop
// at a * y, so the entrance pupil's radius is r_stop / |a|.
double FullApertureFNumber(const Lens& lens) {
  const int stop = StopIndex(lens);
  const LensFocus focus = FocusOf(lens, kDLineNm);
  if (stop < 0 || !focus.focuses) {
    return 0.0;
  }
  const double a = std::fabs(MatrixThrough(lens, stop, kDLineNm).a);
  const double pupilDiameter = lens.surfaces[stop].diameter / a;
  return focus.efl / pupilDiameter;
}

double StopRadiusAt(const Lens& lens, double fnumber) {
  const int stop = StopIndex(lens);
  if (stop < 0) {
    return 0.0;
  }
  const double full = lens.surfaces[stop].diameter / 2.0;
  const double fullFNumber = FullApertureFNumber(lens);
  if (!(fnumber > fullFNumber) || fullFNumber <= 0.0) {
    return full;
  }
  return full * fullFNumber / fnumber;
}
