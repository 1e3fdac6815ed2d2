// How closely a piece's fits hold: its misses on its own rays and on the
// held-out ones, and the guard's rays traced between the fit's own at
// every angle.
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

constexpr double kPixelsPerEfl = 724.26;

}  // namespace

void Measure(const FitJob& job, const GhostFitPiece& piece, const GhostFitSystem& system,
             bool heldOut, Misses* misses, double rescale) {
  const double pxPerMm = kPixelsPerEfl / system.efl[1];
  misses->count = 0;
  misses->stopWorst = 0.0;
  static double stopSlots[kMaxFitThreads][kMaxSamples];
  double* const stops = OwnSlot(stopSlots);
  int stopCount = 0;
  const int oddTerms = FitTermCount(true, true, piece.degree);
  const int evenTerms = FitTermCount(false, true, piece.degree);
  double vo[kMaxFitTerms], ve[kMaxFitTerms], vq[kMaxFitTerms];
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (!Takes(job, s) || s.heldOut != heldOut || s.overRim > 1.0 ||
        s.degrees > job.checkDegrees + 1e-9) {
      continue;
    }
    Sample at;
    at.x = s.x * rescale;
    at.y = s.y * rescale;
    at.t = s.t;
    MonomialValues(true, true, piece.degree, at, vo);
    MonomialValues(false, true, piece.degree, at, ve);
    if (piece.quotient) MonomialValues(false, false, kQuotientDegree, at, vq);
    double x = 0.0, y = 0.0;
    PieceLanding(*job.channel, piece, at, vo, ve, vq, &x, &y);
    misses->landing[misses->count++] = std::hypot(x - s.landingX, y - s.landingY) * pxPerMm;
    double worst = 0.0;
    const double over = 1.0 / StopDenominator(piece, vq);
    for (int k = 0; k < job.channel->crossingCount; ++k) {
      const double sx = Evaluate(piece.stopX[k], vo, oddTerms) * over - s.stopX[k];
      const double sy = Evaluate(piece.stopY[k], ve, evenTerms) * over - s.stopY[k];
      worst = std::max(worst, std::hypot(sx, sy) / system.fullStopRadius);
    }
    stops[stopCount++] = worst;
  }
  if (stopCount > 0) {
    const int at = std::min(stopCount - 1, static_cast<int>(0.99 * stopCount));
    std::nth_element(stops, stops + at, stops + stopCount);
    misses->stopWorst = stops[at];
  }
}

double Quantile(double* values, int count, double q) {
  if (count == 0) {
    return 0.0;
  }
  const int at = std::min(count - 1, static_cast<int>(q * count));
  std::nth_element(values, values + at, values + count);
  return values[at];
}

Misses& PieceMisses() {
  static Misses misses[kMaxFitThreads];
  return OwnSlot(misses);
}

namespace {

// --- The guard's rays --------------------------------------------------------
//
// A fit holds on its own rays and may still swing between them (a degree-7
// polynomial over a domain whose edge runs out to a singularity). Besides
// piece 0's held-out rays at the end of its checked range (HoldOut), each
// channel is guarded by rays it was not fitted to at every angle: at the angles halfway
// between the sampled ones, on a grid offset by half a step from the fit's,
// over the domain found there; a ray counts where the fits draw it (every
// fitted rim and stop crossing inside) and the trace lands it, however far
// past a rim: a mesh's vertex there is drawn where the fits put it.
constexpr int kGuardX = 8, kGuardY = 12;
static_assert(kQuotientDegree == kClipFitDegree, "the guard's rims' monomials serve the denominators");
constexpr int kMaxGuard = (kFitSlopeSamples - 1) * kGuardX * kGuardY;

// Each ray with its monomials' values, worked out once: the odd-x and
// even-x bases of the landing and stop crossings at degree 7 (a lower
// degree's are their first terms) and the rims'.
struct Guard {
  Sample samples[kMaxGuard];
  double odd[kMaxGuard][kMaxFitTerms], even[kMaxGuard][kMaxFitTerms];
  double clip[kMaxGuard][kMaxFitTerms];  // also a quotient's denominators' (of the same degree)
  int count;
  double misses[kMaxGuard];
};

// The guard's rays of the channel being fitted on this thread: refilled by
// SampleGuard for each channel before they are read; kept off the stack.
Guard& GuardRays() {
  static Guard guards[kMaxFitThreads];
  return OwnSlot(guards);
}

}  // namespace

void SampleGuard(const Route& r, const GhostFitSystem& system, const GhostFitChannel& ch) {
  Guard& held = GuardRays();
  held.count = 0;
  for (int j = 0; j + 1 < kFitSlopeSamples; ++j) {
    const FitDomainSample& a = ch.domain[j];
    const FitDomainSample& b = ch.domain[j + 1];
    const double xMax = std::max(a.xMax, b.xMax);
    const double yLow = std::min(a.yLow, b.yLow), yHigh = std::max(a.yHigh, b.yHigh);
    const double degrees = kMaxDegrees * (j + 0.5) / (kFitSlopeSamples - 1);
    for (int v = 0; v < kGuardY && xMax > 0.0; ++v) {
      for (int u = 0; u < kGuardX; ++u) {
        Sample& s = held.samples[held.count];
        const double x = xMax * (u + 0.5) / kGuardX;
        const double y = yLow + (yHigh - yLow) * (v + 0.5) / kGuardY;
        if (!TraceSample(r, x, y, std::tan(degrees * kDegree), &s, HUGE_VAL, HUGE_VAL)) {
          continue;
        }
        s.degrees = degrees;
        s.x /= ch.scale;
        s.y /= ch.scale;
        s.t /= system.maxTan;
        MonomialValues(true, true, kMaxFitDegree, s, held.odd[held.count]);
        MonomialValues(false, true, kMaxFitDegree, s, held.even[held.count]);
        MonomialValues(false, false, kMaxClipFitDegree, s, held.clip[held.count]);
        ++held.count;
      }
    }
  }
}

namespace {

// Whether `piece`'s fits draw the guard's ray k: every fitted rim's rho^2 (and
// the restricting edge) and every stop crossing's share of the full stop at
// most kEdgeCells, which takes in the edge cells a mesh lays a little past
// each edge, fading out (they are drawn where the fits put them, and there
// a steep map swings the most).
constexpr double kEdgeCells = 1.1;
constexpr double kTailEdgeShare = 0.5;  // of kTailFloor: as far past a tailed edge
bool Draws(const GhostFitChannel& ch, const GhostFitPiece& piece, const GhostFitSystem& system, int k) {
  const Guard& held = GuardRays();
  const int odd = FitTermCount(true, true, piece.degree), even = FitTermCount(false, true, piece.degree);
  for (int r = 0; r < ch.rimCount; ++r) {
    // A tailed channel's edge is the tail's own, traced: the ray's least radicand there.
    const bool tail = ch.tailed && r == ch.tirRim;
    const int clip = FitTermCount(false, false, piece.rimDegree[r]);
    if (tail ? held.samples[k].tailMargin < kTailEdgeShare * kTailFloor
             : Evaluate(piece.rim[r], held.clip[k], clip) > kEdgeCells) return false;
  }
  const double over = 1.0 / StopDenominator(piece, held.clip[k]);
  for (int c = 0; c < ch.crossingCount; ++c) {
    const double x = Evaluate(piece.stopX[c], held.odd[k], odd), y = Evaluate(piece.stopY[c], held.even[k], even);
    if (std::hypot(x, y) * over > kEdgeCells * system.fullStopRadius) return false;
  }
  return true;
}


// The p99 landing miss (px at the demo's scale) of `piece` over the guard's
// rays it draws at each guard angle in its range, in increasing angle, into
// degrees[] and p99[] (kFitSlopeSamples - 1 at most); returns their number.
int GuardAngleMisses(const GhostFitChannel& ch, const GhostFitPiece& piece, const GhostFitSystem& system,
                     double* degrees, double* p99) {
  Guard& held = GuardRays();
  const double pxPerMm = kPixelsPerEfl / system.efl[1];
  int angles = 0;
  for (int k = 0; k < held.count;) {
    const double at = held.samples[k].degrees;
    int n = 0;
    bool inRange = false;
    for (; k < held.count && held.samples[k].degrees == at; ++k) {
      const Sample& s = held.samples[k];
      const double t = s.t * system.maxTan;
      if (t < piece.tLow || t > piece.tHigh) continue;
      inRange = true;
      if (!Draws(ch, piece, system, k)) continue;
      double x = 0.0, y = 0.0;
      PieceLanding(ch, piece, s, held.odd[k], held.even[k], held.clip[k], &x, &y);
      held.misses[n++] = std::hypot(x - s.landingX, y - s.landingY) * pxPerMm;
    }
    if (inRange) {
      degrees[angles] = at;
      p99[angles++] = Quantile(held.misses, n, 0.99);
    }
  }
  return angles;
}

}  // namespace

double GuardMiss(const GhostFitChannel& ch, const GhostFitPiece& piece, const GhostFitSystem& system) {
  double degrees[kFitSlopeSamples], p99[kFitSlopeSamples];
  const int angles = GuardAngleMisses(ch, piece, system, degrees, p99);
  double worst = 0.0;
  for (int a = 0; a < angles; ++a) worst = std::max(worst, p99[a]);
  return worst;
}

double GuardReach(const GhostFitChannel& ch, const GhostFitPiece& piece, const GhostFitSystem& system,
                  double bar) {
  double degrees[kFitSlopeSamples], p99[kFitSlopeSamples];
  const int angles = GuardAngleMisses(ch, piece, system, degrees, p99);
  double reach = 0.0;
  for (int a = 0; a < angles; ++a) {
    if (p99[a] > bar) return reach;
    reach = degrees[a];
  }
  return angles > 0 ? kMaxDegrees : 0.0;
}

namespace {

// The misses on the held-out rays (one a thread): scratch, refilled by each
// Measure before it is read (PieceMisses keeps the piece's own).
Misses& HeldOutMisses() {
  static Misses misses[kMaxFitThreads];
  return OwnSlot(misses);
}

}  // namespace

double HeldOutMiss(const FitJob& job, const GhostFitPiece& piece, const GhostFitSystem& system) {
  Misses& misses = HeldOutMisses();
  Measure(job, piece, system, true, &misses);
  return Quantile(misses.landing, misses.count, 0.99);
}

}  // namespace ghost_fitting
