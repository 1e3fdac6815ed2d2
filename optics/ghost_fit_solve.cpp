// The least squares of the ghosts' fits: the monomials' values at a ray,
// the normal equations and their solution by Cholesky's factorisation,
// and a piece's plain fits built and solved from the rays a job takes.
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
  return s.inner == job.inner && s.t >= job.tLow && s.t <= job.tHigh;
}

bool Takes(const FitJob& job, const Sample& s) {
  if (!InRange(job, s) || job.tirEvent < 0) return InRange(job, s);
  return job.outer ? s.margin[job.tirEvent] < job.tirFloor + 2.0 * kRestrictEdgeRoom
                   : s.margin[job.tirEvent] >= job.tirFloor;
}

double RimValue(const FitJob& job, int r, const Sample& s) {
  if (r == job.channel->tirRim) {
    if (job.tirEvent < 0 && job.channel->tailed) return 1.0 - s.tailMargin;
    if (job.tirEvent < 0) return job.grazingEvent >= 0 ? 1.0 - s.margin[job.grazingEvent] : 0.0;
    const double inner = (1.0 - s.margin[job.tirEvent]) / (1.0 - job.tirFloor - kRestrictEdgeRoom);
    return job.outer ? 2.0 - inner : inner;
  }
  return s.rho2[job.rimEvent[r]];
}

namespace {

// A piece's fits: the landing and the stop crossings over the rays the job
// takes, the rims over every ray in its range of t (a restricting edge must
// be fitted beyond the rays it keeps), and T over the rays taken.
//
// The normal equations are built once at the highest degree tried, and solved
// at each: the monomials come in increasing degree, so that a lower degree's
// G and A^T b are the leading block of a higher one's, sums of the same
// products in the same order (PieceNormals, then SolvePiece).

// This thread's normal equations of the piece being fitted: the landing's
// and stop crossings' even and odd, the rims', and the shading's.
Normal* PieceNormals() {
  static Normal normals[kMaxFitThreads][4];
  return OwnSlot(normals);
}

}  // namespace

// A tailed fit's rays weighed by how far a miss of the turn carries on the
// image plane: a ray leaving the last face at refracted cosine s and running
// at cosine c with the axis lands d / c^2 further per radian it turns, and
// turns by about 1 / s per radian its direction inside turns. Least squares
// over weight w is the plain least squares of sqrt(w) times each row.
constexpr double kMostTailWeight = 1e4;
void TailWeigh(const Sample& s, int n, int outs, double* values, double* outputs) {
  const double exit2 = std::max(1e-4, static_cast<double>(s.exitCos2));
  const double root = std::sqrt(std::max(1e-4, s.tailMargin));
  const double w = std::sqrt(std::min(kMostTailWeight, 1.0 / (exit2 * root)));
  for (int i = 0; i < n; ++i) values[i] *= w;
  for (int o = 0; o < outs; ++o) outputs[o] *= w;
}

void AccumulatePiece(const FitJob& job, int degree) {
  Normal* const own = PieceNormals();
  Normal &even = own[0], &odd = own[1], &clip = own[2], &light = own[3];
  const GhostFitChannel& ch = *job.channel;
  const int crossings = ch.crossingCount;
  even = {};
  odd = {};
  clip = {};
  light = {};
  even.n = even.plain = FitTermCount(false, true, degree);
  odd.n = odd.plain = FitTermCount(true, true, degree);
  clip.n = clip.plain = FitTermCount(false, false, kClipFitDegree);
  light.n = light.plain = FitTermCount(false, false, kTransmissionFitDegree);
  const bool tailed = ch.tailed;  // the turn's point first, its direction last
  even.outs = odd.outs = 1 + crossings + (tailed ? 1 : 0);
  clip.outs = ch.rimCount;
  light.outs = 3;
  double ve[kMaxFitTerms], vo[kMaxFitTerms], vc[kMaxFitTerms], vt[kMaxFitTerms];
  double oe[kMaxOutputs], oo[kMaxOutputs], oc[kMaxOutputs];
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (!InRange(job, s) || s.heldOut) {
      continue;
    }
    MonomialValues(false, false, kClipFitDegree, s, vc);
    for (int r = 0; r < ch.rimCount; ++r) {
      oc[r] = RimValue(job, r, s);
    }
    Accumulate(&clip, vc, oc);
    if (!Takes(job, s)) {
      continue;
    }
    MonomialValues(false, true, degree, s, ve);
    MonomialValues(true, true, degree, s, vo);
    MonomialValues(false, false, kTransmissionFitDegree, s, vt);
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
      Accumulate(&even, ve, oe);
      Accumulate(&odd, vo, oo);
      MonomialValues(false, true, degree, s, ve);
      MonomialValues(true, true, degree, s, vo);
    } else {
      Accumulate(&even, ve, oe);
      Accumulate(&odd, vo, oo);
    }
    const double before = tailed ? s.transmission / s.tailPassed : s.transmission;
    const double shading[3] = {std::log(std::max(before, 1e-300)), s.incidence2[0], s.incidence2[1]};
    Accumulate(&light, vt, shading);
  }
}

void SolvePiece(const FitJob& job, int degree, GhostFitPiece* piece) {
  Normal* const own = PieceNormals();
  Normal &even = own[0], &odd = own[1], &clip = own[2], &light = own[3];
  const GhostFitChannel& ch = *job.channel;
  const int crossings = ch.crossingCount;
  even.n = even.plain = FitTermCount(false, true, degree);
  odd.n = odd.plain = FitTermCount(true, true, degree);
  FitPolynomial* evenOut[kMaxOutputs] = {&piece->landingY};
  FitPolynomial* oddOut[kMaxOutputs] = {&piece->landingX};
  FitPolynomial* clipOut[kMaxOutputs] = {};
  FitPolynomial* lightOut[3] = {&piece->transmission, &piece->incidence[0], &piece->incidence[1]};
  for (int k = 0; k < crossings; ++k) {
    evenOut[1 + k] = &piece->stopY[k];
    oddOut[1 + k] = &piece->stopX[k];
  }
  evenOut[1 + crossings] = &piece->turnY;
  oddOut[1 + crossings] = &piece->turnX;
  piece->turnX = piece->turnY = {};
  for (int r = 0; r < ch.rimCount; ++r) {
    clipOut[r] = &piece->rim[r];
  }
  Solve(&even, evenOut);
  Solve(&odd, oddOut);
  Solve(&clip, clipOut);
  Solve(&light, lightOut);
  piece->degree = degree;
  piece->grazing = false;
  piece->rootX = piece->rootY = piece->rootT = piece->radicand = {};
}

double Evaluate(const FitPolynomial& p, const double* values, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += p.coefficients[i] * values[i];
  }
  return sum;
}

}  // namespace ghost_fitting
