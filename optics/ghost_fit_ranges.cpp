// Fitting a range of light angles: the degree each piece takes, the wider
// overlap where the held-out rays call for it, and the inner fits for a
// small opening.
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

constexpr double kHeldOutP99Px = 0.5;  // piece 0's held-out misses beyond this call for the wider range
constexpr double kDegreeFiveP99Px = 0.5;  // beyond this on its rays, a piece takes degree 7
constexpr double kInnerDegreeFiveP99Px = 0.02;  // the inner fits take degree 7 beyond this
constexpr int kInnerRays = 4 * kMaxFitTerms;     // the inner fits are made from at least this many rays
constexpr int kInnerGridX = 10, kInnerGridY = 13;  // the inner fits' grid: a smoother, smaller domain

// A piece's first fit while another is tried (one a thread): scratch,
// written before it is read.
GhostFitPiece& PlainPiece() {
  static GhostFitPiece pieces[kMaxFitThreads];
  return OwnSlot(pieces);
}

// Fits one piece at degree 5, or 7 where 5 misses by more than
// kDegreeFiveP99Px; returns its p99 landing miss (px) and, for a `checked`
// piece, records its figures.
double FitPieceAdaptively(const FitJob& job, const GhostFitSystem& system, GhostFitChannel* ch,
                          GhostFitPiece* piece, bool checked) {
  Misses& misses = PieceMisses();
  double p99 = HUGE_VAL;
  const bool grazing = job.grazingEvent >= 0;
  if (!grazing) {
    AccumulatePiece(job, 7);
  }
  if (job.tirEvent < 0) {  // a restricted fit has already needed degree 7
    grazing ? FitGrazingPiece(job, 5, piece) : SolvePiece(job, 5, piece);
    if (job.quotient) FitQuotientLanding(job, 5, piece);
    Measure(job, *piece, system, false, &misses);
    p99 = Quantile(misses.landing, misses.count, 0.99);
  }
  if (p99 > (job.inner ? kInnerDegreeFiveP99Px : kDegreeFiveP99Px)) {
    grazing ? FitGrazingPiece(job, 7, piece) : SolvePiece(job, 7, piece);
    if (job.quotient) FitQuotientLanding(job, 7, piece);
    Measure(job, *piece, system, false, &misses);
    p99 = Quantile(misses.landing, misses.count, 0.99);
  }
  if (checked) {
    ch->accuracy.landingP99Px = p99;
    ch->accuracy.landingMedianPx = Quantile(misses.landing, misses.count, 0.5);
    ch->accuracy.stopP99Share = misses.stopWorst;
    ch->accuracy.rays = misses.count;
  }
  return p99;
}

// Piece 0 reaches up to 20 degrees (its rays reaching `overlapDegrees` past,
// its figures measured to 20), piece 1 beyond (from 2 degrees before, to 36).
// Fits range `p` with the job's restriction into *into (the channel's piece,
// or a split part; only the channel's piece 0 records its figures); returns
// its p99 landing miss.
double FitRangeOnce(FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch, int p,
                    double overlapDegrees, GhostFitPiece* into) {
  const double split = std::tan(kSplitDegrees * kDegree);
  ch->pieceCount = kMaxFitPieces;
  into->tLow = p == 0 ? 0.0 : split;
  into->tHigh = p == 0 ? split : system.maxTan;
  into->tFade = into->tHigh;
  job->tLow = p == 0 ? 0.0 : std::tan((kSplitDegrees - kOverlapDegrees) * kDegree) / system.maxTan;
  job->tHigh = p == 0 ? std::tan((kSplitDegrees + overlapDegrees) * kDegree) / system.maxTan : 1.0;
  job->checkDegrees = p == 0 ? kCheckDegrees : kMaxDegrees;
  return FitPieceAdaptively(*job, system, ch, into, into == &ch->pieces[0]);
}

}  // namespace

double FitRange(FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch, int p,
                GhostFitPiece* into) {
  const double own = FitRangeOnce(job, system, ch, p, kOverlapDegrees, into);
  if (p != 0 || job->tirEvent >= 0) {
    return own;
  }
  const double held = HeldOutMiss(*job, *into, system);
  if (!(held > kHeldOutP99Px)) {
    return own;
  }
  GhostFitPiece& narrow = PlainPiece();
  narrow = *into;
  const FitAccuracy accuracy = ch->accuracy;
  const double wideOwn = FitRangeOnce(job, system, ch, p, kWideOverlapDegrees, into);
  const double wideHeld = HeldOutMiss(*job, *into, system);
  if (std::max(wideOwn, wideHeld) < std::max(own, held)) {
    return wideOwn;
  }
  *into = narrow;
  ch->accuracy = accuracy;
  return own;
}

namespace {

// Where the full fits' rays at `degrees` (traced on the grid over `grid`)
// cross the stop within `limit` (mm): their box, one grid step wider, the
// inner rays' first grid there. False when none does (no inner ray there, to
// a grid step).
bool InnerStart(double degrees, const Box& grid, double scale, double limit, Box* start) {
  Box found = {0.0, HUGE_VAL, -HUGE_VAL};
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (s.degrees == degrees && !s.inner && s.stopReach <= limit) {
      found = {std::max(found.xMax, s.x * scale), std::min(found.yLow, s.y * scale),
               std::max(found.yHigh, s.y * scale)};
    }
  }
  const double dx = grid.xMax / (kGridX - 1), dy = (grid.yHigh - grid.yLow) / (kGridY - 1);
  *start = {found.xMax + dx, found.yLow - dy, found.yHigh + dy};
  return found.yLow <= found.yHigh;
}

}  // namespace

void FitInner(const Route& r, const GhostFitSystem& system, FitJob job, const Box* grids,
              GhostFitChannel* ch) {
  const int fitted = FitScratch().count;
  const double last = kSplitDegrees + kOverlapDegrees;
  const double limit = kInnerRoom * system.innerReach;
  bool lit[kFitSlopeSamples];
  Box used[kFitSlopeSamples];
  for (int j = 0; j < kFitSlopeSamples; ++j) {
    const double degrees = kMaxDegrees * j / (kFitSlopeSamples - 1);
    const double before = kMaxDegrees * (j - 1) / (kFitSlopeSamples - 1);
    ch->innerDomain[j] = {std::tan(degrees * kDegree), 0.0, 0.0, 0.0};
    Box start;
    // One sampled angle past the last the fit takes, for the domain.
    lit[j] = before <= last && InnerStart(degrees, grids[j], ch->scale, limit, &start);
    if (lit[j]) {
      const Sampling inner = {system.innerReach, kInnerGridX, kInnerGridY,
                              kInnerGridX * kInnerGridY, &start};
      SampleSlope(r, system, degrees, true, inner, &ch->innerDomain[j], &used[j]);
    }
  }
  // A ghost that the inner reach leaves lit over a few angles only is
  // sampled again half-way between them, over both neighbours' grids, so
  // that its fit in t has the angles to hold to.
  for (int j = 1; j < kFitSlopeSamples && FitScratch().count - fitted < kInnerRays; ++j) {
    if (!lit[j - 1] && !lit[j]) {
      continue;
    }
    const Box a = lit[j - 1] ? used[j - 1] : used[j], b = lit[j] ? used[j] : used[j - 1];
    const Box start = {std::max(a.xMax, b.xMax), std::min(a.yLow, b.yLow), std::max(a.yHigh, b.yHigh)};
    const Sampling inner = {system.innerReach, kInnerGridX, kInnerGridY,
                            kInnerGridX * kInnerGridY, &start};
    FitDomainSample between;
    Box grid;
    SampleSlope(r, system, kMaxDegrees * (j - 0.5) / (kFitSlopeSamples - 1), true, inner,
                &between, &grid);
  }
  double scale = 0.0;
  for (int n = fitted; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    scale = std::max(scale, std::max(std::fabs(s.x), std::fabs(s.y)));
  }
  if (FitScratch().count - fitted >= kInnerRays && scale > 0.0) {
    ScaleSamples(system, scale, fitted);
    job.inner = true;
    job.outer = false;
    job.tirEvent = -1;
    job.grazingEvent = -1;  // plain: kept only where it holds as the full fits do
    ch->innerScale = scale;
    const double miss = FitRange(&job, system, ch, 0, &ch->inner);
    Measure(job, ch->pieces[0], system, false, &PieceMisses(), scale / ch->scale);
    ch->hasInner = miss <= Quantile(PieceMisses().landing, PieceMisses().count, 0.99);
  }
  FitScratch().count = fitted;
}

}  // namespace ghost_fitting
