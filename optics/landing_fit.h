// A ghost's landing H(y, t) past the paraxial terms: its third-order terms
// fitted by least squares to a grid of exactly traced rays, when a lens is
// read.
#pragma once

#include "optics/lens.h"
#include "optics/real_trace.h"

constexpr int kLandingTermCount = 4;  // y^3, y^2 t, y t^2, t^3

// The rays the fit is made from: heights across [-maxHeight, maxHeight] at
// slopes from 0 to maxSlope (H's odd symmetry covers the negative slopes).
struct LandingGrid {
  double maxHeight;  // mm on the plane of the first vertex
  double maxSlope;   // tan of the widest angle
};

// H(y, t) = a y + b t + terms[0] y^3 + terms[1] y^2 t + terms[2] y t^2 + terms[3] t^3.
double LandingAt(double a, double b, const double terms[kLandingTermCount], double y, double t);

// Fits the third-order terms of where `route`'s rays land, its linear terms
// held at the paraxial `a` and `b`, over `grid`; rays lost to total internal
// reflection or a missed sphere are skipped. Returns the rays used; when too
// few remain or they cannot fix the terms, the terms are 0 (paraxial).
int FitLandingTerms(const Lens& lens, const RealRoute& route, double a, double b,
                    const LandingGrid& grid, double terms[kLandingTermCount]);
