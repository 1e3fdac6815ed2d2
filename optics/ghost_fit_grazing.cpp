// Grazing fits: a piece whose rays leave a face ever nearer total
// reflection is fitted in the root s of that face's Snell radicand (see
// GhostFitPiece): the radicand fitted first, then the piece's normal
// equations with the root terms (AccumulatePiece); and its landing's root
// terms at a point.
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

double RootOf(double radicand) { return std::sqrt(std::max(0.0, radicand)); }

// A grazing job's radicand at `degree` over every ray in its range of t, and
// each such ray's root of it (Sample::root), which the other fits take.
void FitRadicand(const FitJob& job, int degree, GhostFitPiece* piece) {
  static Normal normals[kMaxFitThreads];
  Normal& normal = OwnSlot(normals);
  normal = {};
  normal.n = normal.plain = FitTermCount(false, false, degree);
  normal.outs = 1;
  double values[kMaxUnknowns];
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (InRange(job, s) && !s.heldOut) {
      MonomialValues(false, false, degree, s, values);
      const double m = s.margin[job.grazingEvent];
      Accumulate(&normal, values, &m);
    }
  }
  FitPolynomial* out[1] = {&piece->radicand};
  Solve(&normal, out);
  const int terms = FitTermCount(false, false, degree);
  for (int n = 0; n < FitScratch().count; ++n) {
    Sample& s = FitScratch().samples[n];
    MonomialValues(false, false, degree, s, values);
    s.root = InRange(job, s) ? RootOf(Evaluate(piece->radicand, values, terms)) : 0.0;
  }
}

}  // namespace

void FitGrazingPiece(const FitJob& job, int degree, GhostFitPiece* piece) {
  FitRadicand(job, degree, piece);
  AccumulatePiece(job, degree);
  SolvePiece(job, degree, piece);
}

void AddRootLanding(const GhostFitPiece& piece, const Sample& at, const double* vo,
                    const double* ve, double* x, double* y) {
  double vm[kMaxFitTerms];
  MonomialValues(false, false, piece.degree, at, vm);
  const double root = RootOf(Evaluate(piece.radicand, vm, FitTermCount(false, false, piece.degree)));
  *x += root * Evaluate(piece.rootX, vo, FitTermCount(true, true, piece.degree - 2));
  *y += root * Evaluate(piece.rootY, ve, FitTermCount(false, true, piece.degree - 2));
}

}  // namespace ghost_fitting
