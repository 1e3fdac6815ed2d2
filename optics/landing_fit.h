// A ghost's landing H(y, t) past the paraxial terms: its third-order terms
// fitted by least squares to a grid of exactly traced rays, when a lens is
// read.
#pragma once

#include "optics/lens.h"
#include "optics/real_trace.h"

constexpr int kLandingTermCount = 4;  // y^3, y^2 t, y t^2, t^3
constexpr int kLandingGridSlopes = 5;
constexpr int kLandingGridHeights = 9;

// The rays the fit is made from: at kLandingGridSlopes slopes evenly from 0 to
// maxSlope (H's odd symmetry covers the negative ones), kLandingGridHeights
// heights evenly across that slope's range.
struct LandingGrid {
  double maxHeight;  // mm on the plane of the first vertex: the scale of the heights
  double maxSlope;   // tan of the widest angle
  double low[kLandingGridSlopes], high[kLandingGridSlopes];  // each slope's heights, mm
};

// H(y, t) = a y + b t + terms[0] y^3 + terms[1] y^2 t + terms[2] y t^2 + terms[3] t^3.
double LandingAt(double a, double b, const double terms[kLandingTermCount], double y, double t);

// dH/dy at (y, t), for H as above.
double LandingPerHeight(double a, const double terms[kLandingTermCount], double y, double t);

constexpr int kMaxLandingFits = 1 + kMaxRealStopHeights;

// One height a route's rays reach, to be fitted: on the image plane
// (`crossing` -1) or at the stop's `crossing`-th crossing, with its paraxial
// linear terms a y + b t.
struct LandingTarget {
  int crossing;
  double a, b;
  double* terms;  // out: kLandingTermCount third-order terms
};

// Fits the third-order terms of each of `count` targets (at most
// kMaxLandingFits) of `route` over `grid`, by least squares, with their
// linear terms held; every grid ray is traced once. Rays lost to total
// internal reflection or a missed sphere are skipped. Returns the rays used;
// when too few remain or they cannot fix the terms, the terms are 0
// (paraxial).
int FitLandingTerms(const Lens& lens, const RealRoute& route, const LandingTarget* targets,
                    int count, const LandingGrid& grid);

constexpr int kLightTermCount = 2;  // t^3, t^5

// The light's own image height: where the chief ray (the one through the
// stop's centre) of the direct path lands, efl t + terms[0] t^3 + terms[1] t^5,
// fitted to chief rays traced at slopes up to `maxSlope`, the linear term held
// at the paraxial `efl`. Chief rays that cannot be found are skipped; with too
// few the terms are 0.
void FitLightTerms(const Lens& lens, double wavelengthNm, double imageDistance, double efl,
                   double maxSlope, double terms[kLightTermCount]);
