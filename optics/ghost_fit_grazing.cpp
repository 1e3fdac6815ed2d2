// Grazing fits: a piece whose rays leave a face ever nearer total
// reflection, fitted in the root s of that face's Snell radicand (see
// GhostFitPiece), and its landing's root terms.
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

// Rays whose fitted root is under this are left out of ln T's fit: where the
// fitted radicand is a little off its traced one, ln s is far off.
constexpr double kTransmissionRoot = 0.05;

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
  // A grazing fit solves the stop crossings and the reflections' angles
  // apart, without root terms (they come before the grazing face): in one
  // normal with the landing's, their monomials' coefficients would be those
  // of a fit with root terms.
  static Normal normals[kMaxFitThreads][7];
  Normal* const own = OwnSlot(normals);
  Normal &even = own[0], &odd = own[1], &clip = own[2], &light = own[3];
  Normal &evenStops = own[4], &oddStops = own[5], &angles = own[6];
  const GhostFitChannel& ch = *job.channel;
  const int crossings = ch.crossingCount;
  const bool grazing = job.grazingEvent >= 0;
  piece->grazing = grazing;
  piece->degree = degree;
  if (grazing) {
    FitRadicand(job, degree, piece);
  }
  const int root = grazing ? degree - 2 : -1;
  const int lightRoot = grazing ? kTransmissionFitDegree - 2 : -1;
  even = odd = clip = light = {};
  evenStops = oddStops = angles = {};
  even.plain = evenStops.n = evenStops.plain = FitTermCount(false, true, degree);
  odd.plain = oddStops.n = oddStops.plain = FitTermCount(true, true, degree);
  clip.n = clip.plain = FitTermCount(false, false, kMaxClipFitDegree);
  light.plain = angles.n = angles.plain = FitTermCount(false, false, kTransmissionFitDegree);
  even.outs = odd.outs = grazing ? 1 : 1 + crossings;
  evenStops.outs = oddStops.outs = crossings;
  clip.outs = ch.rimCount;
  light.outs = grazing ? 1 : 3;
  angles.outs = 2;
  double ve[kMaxUnknowns], vo[kMaxUnknowns], vc[kMaxUnknowns], vt[kMaxUnknowns];
  double oe[kMaxOutputs], oo[kMaxOutputs], oc[kMaxOutputs];
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (!InRange(job, s) || s.heldOut) {
      continue;
    }
    MonomialValues(false, false, kMaxClipFitDegree, s, vc);
    for (int r = 0; r < ch.rimCount; ++r) {
      oc[r] = RimValue(job, r, s);
    }
    Accumulate(&clip, vc, oc);
    if (!Takes(job, s)) {
      continue;
    }
    even.n = UnknownValues(false, true, degree, root, s, ve);
    odd.n = UnknownValues(true, true, degree, root, s, vo);
    light.n = UnknownValues(false, false, kTransmissionFitDegree, lightRoot, s, vt);
    oe[0] = s.landingY;
    oo[0] = s.landingX;
    for (int k = 0; k < crossings; ++k) {
      oe[1 + k] = s.stopY[k];
      oo[1 + k] = s.stopX[k];
    }
    Accumulate(&even, ve, oe);
    Accumulate(&odd, vo, oo);
    const double fall = grazing ? std::log(std::max(s.root, kGrazingLeastRoot)) : 0.0;
    const double shading[3] = {std::log(std::max(s.transmission, 1e-300)) - fall, s.incidence2[0],
                               s.incidence2[1]};
    if (grazing) {
      // The plain monomials lead each row of values.
      Accumulate(&evenStops, ve, oe + 1);
      Accumulate(&oddStops, vo, oo + 1);
      Accumulate(&angles, vt, shading + 1);
    }
    if (!grazing || s.root >= kTransmissionRoot) {
      Accumulate(&light, vt, shading);
    }
  }
  FitPolynomial* evenOut[kMaxOutputs] = {&piece->landingY};
  FitPolynomial* oddOut[kMaxOutputs] = {&piece->landingX};
  FitPolynomial* lightOut[3] = {&piece->transmission, &piece->incidence[0], &piece->incidence[1]};
  FitPolynomial* evenRoot[1] = {&piece->rootY};
  FitPolynomial* oddRoot[1] = {&piece->rootX};
  FitPolynomial* lightRootOut[1] = {&piece->rootT};
  for (int k = 0; k < crossings; ++k) {
    evenOut[1 + k] = &piece->stopY[k];
    oddOut[1 + k] = &piece->stopX[k];
  }
  Solve(&even, evenOut, grazing ? evenRoot : nullptr);
  Solve(&odd, oddOut, grazing ? oddRoot : nullptr);
  SolveRims(job, &clip, piece);
  Solve(&light, lightOut, grazing ? lightRootOut : nullptr);
  if (grazing) {
    Solve(&evenStops, evenOut + 1);
    Solve(&oddStops, oddOut + 1);
    Solve(&angles, lightOut + 1);
  } else {
    piece->rootX = piece->rootY = piece->rootT = piece->radicand = {};
  }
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
