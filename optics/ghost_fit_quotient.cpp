// Quotient fits: a piece whose landing climbs steeply towards its domain's
// edge (rays running out near a steep rear face's rim), fitted as P / D per
// coordinate (see GhostFitPiece::quotient).
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

constexpr double kBeyondReach = 1.25;
constexpr double kBeyondRoom = 0.25;  // each domain box widened by this share of its size a side
constexpr int kBeyondX = 12, kBeyondY = 16;

}  // namespace

void SampleBeyond(const Route& r, const GhostFitSystem& system, const GhostFitChannel& ch, int p) {
  const int from = FitScratch().count;
  const double low = p == 0 ? 0.0 : kSplitDegrees - kOverlapDegrees;
  const double high = p == 0 ? kSplitDegrees + kWideOverlapDegrees : kMaxDegrees;
  for (int j = 0; j < kFitSlopeSamples; ++j) {
    const FitDomainSample& d = ch.domain[j];
    const double degrees = kMaxDegrees * j / (kFitSlopeSamples - 1);
    if (d.xMax <= 0.0 || degrees < low - 1e-9 || degrees > high + 1e-9) continue;
    const double room = kBeyondRoom * std::max(d.xMax, d.yHigh - d.yLow);
    const double xMax = d.xMax + room, yLow = d.yLow - room, yHigh = d.yHigh + room;
    for (int b = 0; b < kBeyondY; ++b) {
      for (int a = 0; a < kBeyondX && FitScratch().count < kMaxSamples; ++a) {
        Sample& s = FitScratch().samples[FitScratch().count];
        const double x = xMax * a / (kBeyondX - 1), y = yLow + (yHigh - yLow) * b / (kBeyondY - 1);
        if (!TraceSample(r, x, y, std::tan(degrees * kDegree), &s, HUGE_VAL, kBeyondReach) ||
            s.overRim <= kFitMargin) {
          continue;
        }
        s.degrees = degrees;
        s.heldOut = false;
        s.beyond = true;
        ++FitScratch().count;
      }
    }
  }
  ScaleSamples(system, ch.scale, from);
}

namespace {

// The normal equations of one coordinate's quotient (one a thread each).
Normal* QuotientNormals() {
  static Normal normals[kMaxFitThreads][2];
  return OwnSlot(normals);
}

// D at a ray: 1 plus the denominator's terms past the constant.
double Denominator(const FitPolynomial& d, const double* vq) {
  return Evaluate(d, vq, FitTermCount(false, false, kQuotientDegree));
}

// Adds ray s to one coordinate's normal equations: the numerator's monomials
// `vp` (normal->plain of them), then -q times the denominator's past its
// constant, the equation divided by `weight`.
void AccumulateQuotient(Normal* normal, const double* vp, const double* vq, double q, double weight) {
  double values[kMaxUnknowns];
  const double w = 1.0 / weight;
  for (int i = 0; i < normal->plain; ++i) values[i] = vp[i] * w;
  for (int i = normal->plain; i < normal->n; ++i) values[i] = -q * vq[i - normal->plain + 1] * w;
  const double rhs = q * w;
  Accumulate(normal, values, &rhs);
}

// Solves one coordinate's normal equations into its numerator and its
// denominator (the constant 1 first).
void SolveQuotient(Normal* normal, FitPolynomial* numerator, FitPolynomial* denominator) {
  FitPolynomial tail;
  FitPolynomial* out[1] = {numerator};
  FitPolynomial* rest[1] = {&tail};
  Solve(normal, out, rest);
  *denominator = {};
  denominator->coefficients[0] = 1.0;
  const int terms = FitTermCount(false, false, kQuotientDegree);
  for (int i = 1; i < terms; ++i) denominator->coefficients[i] = tail.coefficients[i - 1];
}

// Whether the quotient job's landing fit takes ray s: the job takes it, or
// it is one of those beyond in the job's range of t.
bool TakesLanding(const FitJob& job, const Sample& s) {
  return !s.heldOut && (Takes(job, s) || (s.beyond && s.inner == job.inner && s.t >= job.tLow &&
                                          s.t <= job.tHigh));
}

// The stop crossings over the landing's D_Y, their numerators fitted by
// least squares of P / D_Y - q (linear in P, D_Y given).
void FitQuotientStops(const FitJob& job, int degree, GhostFitPiece* piece) {
  Normal* const own = QuotientNormals();
  Normal &x = own[0], &y = own[1];
  const int crossings = job.channel->crossingCount;
  x = {};
  y = {};
  x.n = x.plain = FitTermCount(true, true, degree);
  y.n = y.plain = FitTermCount(false, true, degree);
  x.outs = y.outs = crossings;
  double vo[kMaxFitTerms], ve[kMaxFitTerms], vq[kMaxFitTerms], ox[kMaxOutputs], oy[kMaxOutputs];
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (!TakesLanding(job, s)) continue;
    MonomialValues(true, true, degree, s, vo);
    MonomialValues(false, true, degree, s, ve);
    MonomialValues(false, false, kQuotientDegree, s, vq);
    const double w = 1.0 / std::max(Denominator(piece->denominatorY, vq), kQuotientLeastDenominator);
    for (int i = 0; i < x.n; ++i) vo[i] *= w;
    for (int i = 0; i < y.n; ++i) ve[i] *= w;
    for (int k = 0; k < crossings; ++k) {
      ox[k] = s.stopX[k];
      oy[k] = s.stopY[k];
    }
    Accumulate(&x, vo, ox);
    Accumulate(&y, ve, oy);
  }
  FitPolynomial* xOut[kMaxOutputs] = {};
  FitPolynomial* yOut[kMaxOutputs] = {};
  for (int k = 0; k < crossings; ++k) {
    xOut[k] = &piece->stopX[k];
    yOut[k] = &piece->stopY[k];
  }
  Solve(&x, xOut);
  Solve(&y, yOut);
}

// The rims refitted over the rays in range and those beyond, whose rims
// lie past 1: the edge then lies between rays, not at their end, and where
// the landing climbs steeply a rim fitted a little off its traced edge
// would lay the ghost's edge far off.
void FitQuotientRims(const FitJob& job, GhostFitPiece* piece) {
  Normal* const own = QuotientNormals();
  Normal& clip = own[0];
  const GhostFitChannel& ch = *job.channel;
  clip = {};
  clip.n = clip.plain = FitTermCount(false, false, kClipFitDegree);
  clip.outs = ch.rimCount;
  double vc[kMaxFitTerms], oc[kMaxOutputs];
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (s.heldOut || !(InRange(job, s) || TakesLanding(job, s))) continue;
    MonomialValues(false, false, kClipFitDegree, s, vc);
    for (int r = 0; r < ch.rimCount; ++r) oc[r] = RimValue(job, r, s);
    Accumulate(&clip, vc, oc);
  }
  FitPolynomial* out[kMaxOutputs] = {};
  for (int r = 0; r < ch.rimCount; ++r) out[r] = &piece->rim[r];
  Solve(&clip, out);
  for (int r = 0; r < ch.rimCount; ++r) piece->rimDegree[r] = kClipFitDegree;
}

}  // namespace

void FitQuotientLanding(const FitJob& job, int degree, GhostFitPiece* piece) {
  Normal* const own = QuotientNormals();
  Normal &x = own[0], &y = own[1];
  const int tail = FitTermCount(false, false, kQuotientDegree) - 1;
  FitPolynomial first[2] = {};
  first[0].coefficients[0] = first[1].coefficients[0] = 1.0;
  double vo[kMaxFitTerms], ve[kMaxFitTerms], vq[kMaxFitTerms];
  for (int pass = 0; pass < 2; ++pass) {
    x = {};
    y = {};
    x.plain = FitTermCount(true, true, degree);
    y.plain = FitTermCount(false, true, degree);
    x.n = x.plain + tail;
    y.n = y.plain + tail;
    x.outs = y.outs = 1;
    for (int n = 0; n < FitScratch().count; ++n) {
      const Sample& s = FitScratch().samples[n];
      if (!TakesLanding(job, s)) continue;
      MonomialValues(true, true, degree, s, vo);
      MonomialValues(false, true, degree, s, ve);
      MonomialValues(false, false, kQuotientDegree, s, vq);
      const double dx = std::max(Denominator(first[0], vq), kQuotientLeastDenominator);
      const double dy = std::max(Denominator(first[1], vq), kQuotientLeastDenominator);
      AccumulateQuotient(&x, vo, vq, s.landingX, dx);
      AccumulateQuotient(&y, ve, vq, s.landingY, dy);
    }
    SolveQuotient(&x, &piece->landingX, &first[0]);
    SolveQuotient(&y, &piece->landingY, &first[1]);
  }
  piece->quotient = true;
  piece->denominatorX = first[0];
  piece->denominatorY = first[1];
  FitQuotientStops(job, degree, piece);
  FitQuotientRims(job, piece);
}

double StopDenominator(const GhostFitPiece& piece, const double* vq) {
  return piece.quotient ? std::max(Denominator(piece.denominatorY, vq), kQuotientLeastDenominator) : 1.0;
}

void PieceLanding(const GhostFitChannel& ch, const GhostFitPiece& piece, const Sample& at,
                  const double* vo, const double* ve, const double* vq, double* x, double* y) {
  const int odd = FitTermCount(true, true, piece.degree), even = FitTermCount(false, true, piece.degree);
  *x = Evaluate(piece.landingX, vo, odd);
  *y = Evaluate(piece.landingY, ve, even);
  if (ch.tailed) {
    double passed = 1.0;
    FollowGhostTail(ch, *x, *y, Evaluate(piece.turnX, vo, odd), Evaluate(piece.turnY, ve, even), x, y, &passed);
    return;
  }
  if (piece.grazing) {
    AddRootLanding(piece, at, vo, ve, x, y);
  }
  if (piece.quotient) {
    *x /= std::max(Denominator(piece.denominatorX, vq), kQuotientLeastDenominator);
    *y /= std::max(Denominator(piece.denominatorY, vq), kQuotientLeastDenominator);
  }
}

}  // namespace ghost_fitting
