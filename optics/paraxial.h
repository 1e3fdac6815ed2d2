// Paraxial ray-transfer matrices on the column (y, u): a ray's height above
// the axis and its slope in the direction of travel. A system's matrix is the
// product of its steps, the last step leftmost.
#pragma once

#include "optics/lens.h"

struct RayMatrix {
  double a, b, c, d;  // [[a, b], [c, d]]
};

// The matrix of `earlier` followed by `later`.
RayMatrix operator*(const RayMatrix& later, const RayMatrix& earlier);

// Travel over `distance` mm in a uniform medium.
RayMatrix Translation(double distance);

// Refraction at a sphere of `radius` (0 = flat) from index n1 into n2; its
// determinant is n1 / n2.
RayMatrix Refraction(double n1, double n2, double radius);

// Reflection at a sphere of `radius` (0 = flat), written in the frame turned
// with the light: after it the slope is measured along the new direction of
// travel, so that translations and refractions keep their form (with the
// radii of the surfaces met on the way back negated).
RayMatrix Reflection(double radius);

constexpr int kLensChannels = 3;  // red, green, blue
constexpr double kChannelWavelengthNm[kLensChannels] = {650.0, 550.0, 450.0};
constexpr double kDLineNm = 587.6;
constexpr double kFLineNm = 486.1;
constexpr double kCLineNm = 656.3;

// The index at `wavelengthNm` of a medium with index `indexD` at the d line
// and Abbe number `abbe`, by the Cauchy fit n = A + B / lambda^2 through n_d
// whose F-C difference is (n_d - 1) / abbe. Abbe 0 (no dispersion) or air
// gives indexD.
double IndexAt(double indexD, double abbe, double wavelengthNm);

// The whole lens's matrix at `wavelengthNm`, from just before its first
// surface to just after its last; its determinant is 1 / (the index after the
// last surface).
RayMatrix LensMatrix(const Lens& lens, double wavelengthNm);

// The index at `wavelengthNm` of the medium after `surface`; surface -1 is
// the air in front of the lens.
double IndexAfterSurface(const Lens& lens, int surface, double wavelengthNm);

struct LensFocus {
  double efl;     // mm, -1/C of the whole lens
  double bfd;     // mm from the last surface to the paraxial focus, -A/C
  bool focuses;   // false when it cannot form a real image (C >= 0, or BFD <= 0)
};

// The lens's focal length and back focal distance at `wavelengthNm`, from the
// first surface to the last (the last surface's thickness is not used).
LensFocus FocusOf(const Lens& lens, double wavelengthNm);

// The f-number at the stop's full diameter, at the d line: EFL over the
// entrance pupil's diameter. 0 when the lens does not focus or has no stop.
double FullApertureFNumber(const Lens& lens);

// The stop's radius in mm that gives `fnumber`; an f-number faster than the
// full aperture (or not above 0) gives the full stop.
double StopRadiusAt(const Lens& lens, double fnumber);

// The index of the lens's stop surface, -1 when there is none.
int StopIndex(const Lens& lens);
