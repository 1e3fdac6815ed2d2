// The least squares of the ghosts' fits: the monomials' values at a ray,
// the normal equations and their solution by Cholesky's factorisation,
// and a piece's fits, plain or grazing, built and solved from the rays a job takes.
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

void MonomialValues(bool oddX, bool oddTotal, int degree, const Sample& s, double* values) {
  double xp[kMaxFitDegree + 1], yp[kMaxFitDegree + 1], tp[kMaxFitDegree + 1];
  xp[0] = yp[0] = tp[0] = 1.0;
  for (int k = 1; k <= kMaxFitDegree; ++k) {
    xp[k] = xp[k - 1] * s.x;
    yp[k] = yp[k - 1] * s.y;
    tp[k] = tp[k - 1] * s.t;
  }
  const int n = FitTermCount(oddX, oddTotal, degree);
  const Monomial* const terms = FitMonomials(oddX, oddTotal);
  for (int i = 0; i < n; ++i) {
    values[i] = xp[terms[i].x] * yp[terms[i].y] * tp[terms[i].t];
  }
}

int UnknownValues(bool oddX, bool oddTotal, int degree, int rootDegree, const Sample& s,
                  double* values) {
  MonomialValues(oddX, oddTotal, degree, s, values);
  const int n = FitTermCount(oddX, oddTotal, degree);
  if (rootDegree < 0) {
    return n;
  }
  MonomialValues(oddX, oddTotal, rootDegree, s, values + n);
  const int m = FitTermCount(oddX, oddTotal, rootDegree);
  for (int i = 0; i < m; ++i) {
    values[n + i] *= s.root;
  }
  return n + m;
}

void Accumulate(Normal* normal, const double* values, const double* outputs) {
  for (int i = 0; i < normal->n; ++i) {
    const double vi = values[i];
    for (int j = 0; j <= i; ++j) {
      normal->g[i][j] += vi * values[j];
    }
    for (int o = 0; o < normal->outs; ++o) {
      normal->rhs[o][i] += vi * outputs[o];
    }
  }
}

void Solve(Normal* normal, FitPolynomial* const* outputs, FitPolynomial* const* roots) {
  const int n = normal->n;
  double trace = 0.0;
  for (int i = 0; i < n; ++i) {
    trace += normal->g[i][i];
  }
  const double ridge = 1e-12 * trace / std::max(n, 1) + 1e-300;
  double l[kMaxUnknowns][kMaxUnknowns];  // each entry written before it is read
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = normal->g[i][j] + (i == j ? ridge : 0.0);
      for (int k = 0; k < j; ++k) {
        sum -= l[i][k] * l[j][k];
      }
      l[i][j] = i == j ? std::sqrt(std::max(sum, ridge)) : sum / l[j][j];
    }
  }
  for (int o = 0; o < normal->outs; ++o) {
    double z[kMaxUnknowns], c[kMaxUnknowns];
    for (int i = 0; i < n; ++i) {
      double sum = normal->rhs[o][i];
      for (int k = 0; k < i; ++k) sum -= l[i][k] * z[k];
      z[i] = sum / l[i][i];
    }
    for (int i = n - 1; i >= 0; --i) {
      double sum = z[i];
      for (int k = i + 1; k < n; ++k) sum -= l[k][i] * c[k];
      c[i] = sum / l[i][i];
    }
    for (int i = 0; i < kMaxFitTerms; ++i) {
      outputs[o]->coefficients[i] = i < normal->plain ? c[i] : 0.0;
    }
    for (int i = 0; roots != nullptr && i < kMaxFitTerms; ++i) {
      roots[o]->coefficients[i] = normal->plain + i < n ? c[normal->plain + i] : 0.0;
    }
  }
}

bool InRange(const FitJob& job, const Sample& s) {
  return s.inner == job.inner && !s.beyond && s.t >= job.tLow && s.t <= job.tHigh;
}

bool Takes(const FitJob& job, const Sample& s) {
  if (!InRange(job, s) || job.tirEvent < 0) return InRange(job, s);
  return job.outer ? s.margin[job.tirEvent] < job.tirFloor + 2.0 * kRestrictEdgeRoom
                   : s.margin[job.tirEvent] >= job.tirFloor;
}

double RimValue(const FitJob& job, int r, const Sample& s) {
  if (r == job.channel->tirRim) {
    if (job.tirEvent < 0 && job.channel->tailed) return (1.0 - s.tailMargin) / (1.0 - kTailFloor);
    if (job.tirEvent < 0) return job.grazingEvent >= 0 ? 1.0 - s.margin[job.grazingEvent] : 0.0;
    const double inner = (1.0 - s.margin[job.tirEvent]) / (1.0 - job.tirFloor - kRestrictEdgeRoom);
    return job.outer ? 2.0 - inner : inner;
  }
  return s.rho2[job.rimEvent[r]];
}

namespace {

// Rays whose fitted root is under this are left out of a grazing piece's
// ln T fit: where the fitted radicand is a little off its traced one, ln s
// is far off.
constexpr double kTransmissionRoot = 0.05;

// A piece's fits: the landing and the stop crossings over the rays the job
// takes, the rims over every ray in its range of t (a restricting edge must
// be fitted beyond the rays it keeps), and T over the rays taken.
//
// A plain piece's normal equations are built once at the highest degree
// tried, and solved at each: the monomials come in increasing degree, so
// that a lower degree's G and A^T b are the leading block of a higher one's,
// sums of the same products in the same order (PieceNormals, then
// SolvePiece). Every piece's rims are so built at kMaxClipFitDegree and
// solved at kClipFitDegree or at that (SolveRims). A grazing piece's (see GhostFitPiece) are built afresh at
// each degree: the root terms follow the monomials, so a lower degree's
// normals are no leading block of a higher's. Its stop crossings and
// reflections' angles are solved apart, without root terms (they come
// before the grazing face): in one normal with the landing's, their
// monomials' coefficients would be those of a fit with root terms.

// The normal equations of a piece: the landing's and stop crossings' even
// and odd, the rims', the shading's, and a grazing piece's stop crossings'
// even and odd and its angles'.
struct PieceNormalSet {
  Normal even, odd, clip, light;
  Normal evenStops, oddStops, angles;
};

// This thread's normal equations of the piece being fitted.
PieceNormalSet& PieceNormals() {
  static PieceNormalSet normals[kMaxFitThreads];
  return OwnSlot(normals);
}

// A tailed fit's rays scaled by how far a miss of the turn carries on the
// image plane: a ray leaving the last face at refracted cosine s and running
// at cosine c with the axis lands about d / c^2 further per radian it turns,
// and turns by about 1 / s per radian its direction inside turns. Each ray's
// equations times 1 / (c^2 s) (at most kMostTailScale) make the least
// squares nearly those of the landing's misses.
constexpr double kMostTailScale = 1e4;
void TailWeigh(const Sample& s, int n, int outs, double* values, double* outputs) {
  const double exit2 = std::max(1e-4, s.exitCos2);
  const double root = std::sqrt(std::max(1e-4, s.tailMargin));
  const double w = std::min(kMostTailScale, 1.0 / (exit2 * root));
  for (int i = 0; i < n; ++i) values[i] *= w;
  for (int o = 0; o < outs; ++o) outputs[o] *= w;
}

}  // namespace

void AccumulatePiece(const FitJob& job, int degree) {
  PieceNormalSet& p = PieceNormals();
  Normal &even = p.even, &odd = p.odd, &clip = p.clip, &light = p.light;
  Normal &evenStops = p.evenStops, &oddStops = p.oddStops, &angles = p.angles;
  const GhostFitChannel& ch = *job.channel;
  const int crossings = ch.crossingCount;
  const bool grazing = job.grazingEvent >= 0;
  const int root = grazing ? degree - 2 : -1;
  const int lightRoot = grazing ? kTransmissionFitDegree - 2 : -1;
  even = odd = clip = light = {};
  if (grazing) {
    evenStops = oddStops = angles = {};
  }
  even.plain = evenStops.n = evenStops.plain = FitTermCount(false, true, degree);
  odd.plain = oddStops.n = oddStops.plain = FitTermCount(true, true, degree);
  clip.n = clip.plain = FitTermCount(false, false, kMaxClipFitDegree);
  light.plain = angles.n = angles.plain = FitTermCount(false, false, kTransmissionFitDegree);
  even.n = even.plain + (grazing ? FitTermCount(false, true, root) : 0);
  odd.n = odd.plain + (grazing ? FitTermCount(true, true, root) : 0);
  light.n = light.plain + (grazing ? FitTermCount(false, false, lightRoot) : 0);
  const bool tailed = ch.tailed;  // never grazing: the turn's point first, its direction last
  even.outs = odd.outs = grazing ? 1 : 1 + crossings + (tailed ? 1 : 0);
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
    UnknownValues(false, true, degree, root, s, ve);
    UnknownValues(true, true, degree, root, s, vo);
    UnknownValues(false, false, kTransmissionFitDegree, lightRoot, s, vt);
    oe[0] = tailed ? s.turn[1] : s.landingY;
    oo[0] = tailed ? s.turn[0] : s.landingX;
    for (int k = 0; k < crossings; ++k) {
      oe[1 + k] = s.stopY[k];
      oo[1 + k] = s.stopX[k];
    }
    oe[1 + crossings] = s.turn[3];
    oo[1 + crossings] = s.turn[2];
    if (tailed) {
      TailWeigh(s, even.n, even.outs, ve, oe);
      TailWeigh(s, odd.n, odd.outs, vo, oo);
    }
    Accumulate(&even, ve, oe);
    Accumulate(&odd, vo, oo);
    // A grazing piece's T goes as s exp(P + s Q): its fit is of ln T - ln s;
    // a tailed one's is of the share of the faces before its tail.
    const double fall = grazing ? std::log(std::max(s.root, kGrazingLeastRoot)) : 0.0;
    const double before = tailed ? s.transmission / s.tailPassed : s.transmission;
    const double shading[3] = {std::log(std::max(before, 1e-300)) - fall, s.incidence2[0], s.incidence2[1]};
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
}

void SolvePiece(const FitJob& job, int degree, GhostFitPiece* piece) {
  PieceNormalSet& p = PieceNormals();
  const GhostFitChannel& ch = *job.channel;
  const int crossings = ch.crossingCount;
  const bool grazing = job.grazingEvent >= 0;
  if (!grazing) {  // the leading block of the normals built at a higher degree
    p.even.n = p.even.plain = FitTermCount(false, true, degree);
    p.odd.n = p.odd.plain = FitTermCount(true, true, degree);
  }
  FitPolynomial* evenOut[kMaxOutputs] = {&piece->landingY};
  FitPolynomial* oddOut[kMaxOutputs] = {&piece->landingX};
  FitPolynomial* lightOut[3] = {&piece->transmission, &piece->incidence[0], &piece->incidence[1]};
  FitPolynomial* evenRoot[1] = {&piece->rootY};
  FitPolynomial* oddRoot[1] = {&piece->rootX};
  FitPolynomial* lightRoot[1] = {&piece->rootT};
  for (int k = 0; k < crossings; ++k) {
    evenOut[1 + k] = &piece->stopY[k];
    oddOut[1 + k] = &piece->stopX[k];
  }
  evenOut[1 + crossings] = &piece->turnY;
  oddOut[1 + crossings] = &piece->turnX;
  piece->turnX = piece->turnY = {};
  Solve(&p.even, evenOut, grazing ? evenRoot : nullptr);
  Solve(&p.odd, oddOut, grazing ? oddRoot : nullptr);
  SolveRims(job, &p.clip, piece);
  Solve(&p.light, lightOut, grazing ? lightRoot : nullptr);
  piece->degree = degree;
  piece->grazing = grazing;
  if (grazing) {
    Solve(&p.evenStops, evenOut + 1);
    Solve(&p.oddStops, oddOut + 1);
    Solve(&p.angles, lightOut + 1);
  } else {
    piece->rootX = piece->rootY = piece->rootT = piece->radicand = {};
  }
  piece->quotient = false;
  piece->denominatorX = piece->denominatorY = {};
}

namespace {

// A rim's edge lies where its fitted value passes 1: the rays whose traced
// value lies within kRimEdgeBand of 1 are those whose misses move it.
constexpr double kRimEdgeBand = 0.15;
// A miss of e in rho^2 = r^2 / R^2 at the edge (r = R) moves the edge by
// e R / 2: by about e / 2 of the radius of the bundle the rim clips. The
// full fits draw openings down to the inner reach (0.3 of the full stop;
// smaller ones are drawn from the inner fits), a patch of about 0.3 of the
// bundle's radius, whose flux an edge moved by d changes by 2 d / 0.3 of
// that radius. Half the flux's 10 % allows d = 0.0075 of it: e = 0.015.
constexpr double kRimEdgeMiss = 0.015;

// The p99 miss of piece's rim r, at `degree`, over the job's rays near its
// edge.
double RimEdgeMiss(const FitJob& job, const GhostFitPiece& piece, int r, int degree) {
  static double slots[kMaxFitThreads][kMaxSamples];
  double* const misses = OwnSlot(slots);
  const int terms = FitTermCount(false, false, degree);
  double values[kMaxFitTerms];
  int count = 0;
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (!InRange(job, s) || s.heldOut) continue;
    const double traced = RimValue(job, r, s);
    if (std::fabs(traced - 1.0) > kRimEdgeBand) continue;
    MonomialValues(false, false, degree, s, values);
    misses[count++] = std::fabs(Evaluate(piece.rim[r], values, terms) - traced);
  }
  return Quantile(misses, count, 0.99);
}

}  // namespace

void SolveRims(const FitJob& job, Normal* clip, GhostFitPiece* piece) {
  const int rims = job.channel->rimCount;
  FitPolynomial* out[kMaxOutputs] = {};
  for (int r = 0; r < rims; ++r) {
    out[r] = &piece->rim[r];
  }
  // The normals' leading block is the lower degree's (see PieceNormals).
  clip->n = clip->plain = FitTermCount(false, false, kClipFitDegree);
  Solve(clip, out);
  bool higher[kMaxFitRims] = {};
  bool any = false;
  for (int r = 0; r < rims; ++r) {
    piece->rimDegree[r] = kClipFitDegree;
    higher[r] = job.tirEvent < 0 && RimEdgeMiss(job, *piece, r, kClipFitDegree) > kRimEdgeMiss;
    any = any || higher[r];
  }
  if (!any) return;
  static FitPolynomial lower[kMaxFitThreads][kMaxFitRims];
  FitPolynomial* const kept = OwnSlot(lower);
  for (int r = 0; r < rims; ++r) kept[r] = piece->rim[r];
  clip->n = clip->plain = FitTermCount(false, false, kMaxClipFitDegree);
  Solve(clip, out);
  for (int r = 0; r < rims; ++r) {
    if (higher[r]) {
      piece->rimDegree[r] = kMaxClipFitDegree;
    } else {
      piece->rim[r] = kept[r];
    }
  }
}

double Evaluate(const FitPolynomial& p, const double* values, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += p.coefficients[i] * values[i];
  }
  return sum;
}

}  // namespace ghost_fitting
