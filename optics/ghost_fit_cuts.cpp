// Restricting a ghost's domain: the pieces fitted grazing or cut back at the
// face nearest total reflection (or by the landing ray's angle), the floor
// of each cut chosen, the cut-away rays split off as parts of their own,
// and the parts still wild on the guard's rays left undrawn.
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

constexpr double kRestrictP99Px = 0.9;    // beyond this at degree 7, the domain is cut back
// Beyond this a fit is tried grazing too (FitRestricting): a plain fit so
// loose on its rays strays further at a mesh's edge vertices, past its last
// rays, where a blue ghost near total reflection bends hardest (10-4 of the
// double-Gauss landed 1.7 px off there, wide open, holding its rays to 0.89).
constexpr double kTryGrazingP99Px = 0.5;
constexpr double kWildGuardPx = 20.0;     // beyond this on the guard's rays, cut back, or not drawn
constexpr double kTailGuardPx[kMaxFitPieces] = {4.0, 8.0};  // a tailed piece is kept only within
                                                            // this on the guard's rays
constexpr double kPoleInsidePx = 40.0;   // a plain fit missing by more is not fitted as a quotient
constexpr int kMinSplitRays = 60;         // a split part is fitted on at least this many rays
constexpr double kLeastReachDegrees = 25.0;  // past 20 degrees a split part is drawn this far at least
constexpr int kSplitGridX = 24, kSplitGridY = 32;  // the denser grid a split part is fitted on

// The meeting whose Snell radicand comes nearest total reflection among the
// rays that pass the full stop and every rim.
int NearestTotalReflection(const Route& r) {
  int best = -1;
  double least = HUGE_VAL;
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    if (s.overRim > 1.0 || s.heldOut) {
      continue;
    }
    for (int e = 0; e < r.events; ++e) {
      if (s.margin[e] < least) {
        least = s.margin[e];
        best = e;
      }
    }
  }
  return best;
}

// Where a piece's fit misses by more than kRestrictP99Px (rays leaving a face
// near total reflection run out almost along it, and land ever further), that
// piece's domain is cut back to rays whose radicand at the face nearest it
// stays above a floor, raised until the fit holds; that edge is fitted as a
// rim (in a piece not cut back it is fitted as 0: no edge). Each range of
// angles is judged on its own: the rays past 20 degrees, which no one checks
// and which graze the most, do not cut the checked range's light. Where no
// floor makes it hold, the least floor that comes within a fifth of the best
// miss is kept (or none): cutting deeper costs light and gains little.
// Past 20 degrees, where the rays graze more, a range that every floor
// leaves wild on the guard's rays at either cut (and so left out, see
// DropWild) is cut deeper still where that tames it (DeepenCut): drawn with
// a straight edge rather than not at all, and in step with its other
// channels, which may hold.
constexpr double kFloors[] = {0.02, 0.04, 0.07, 0.1, 0.13, 0.16, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7};
constexpr int kPlainFloorCount = 11;  // the floors searched first; the rest only as above
constexpr int kFloorCount = sizeof kFloors / sizeof kFloors[0];

// The surface of meeting `e`; the one after the last is the image plane
// (the lens's surface count), where the landing ray's angle is measured.
int EventSurface(const Route& r, int e) { return e < r.events ? r.eventSurface[e] : r.lens.count; }

// A piece's cut at meeting `event`: the floor chosen (-1: none), the miss
// there on the fit's rays and on the guard's, and the checked rays it keeps.
struct Cut {
  int event, floor;
  double miss, guard;
  int kept;
};

// Sets the channel's rims for the pieces' cuts (floor -1: not cut back) and
// for the pieces fitted grazing at meeting `face` (see GhostFitPiece): the
// restricting edge, or else the grazing pieces' edge of total reflection,
// takes the slot after the rims, or the last.
void LayOutRims(const Route& r, int rims, const Cut* cuts, const bool* grazing, int face,
                GhostFitChannel* ch) {
  const Cut& cut = cuts[0].floor >= 0 ? cuts[0] : cuts[1];
  const bool edged = cut.floor >= 0 || grazing[0] || grazing[1] || ch->tailed;
  for (int p = 0; p < kMaxFitPieces; ++p) ch->restricted[p] = cuts[p].floor >= 0;
  ch->tirRim = edged ? std::min(rims, kMaxFitRims - 1) : -1;
  ch->rimCount = edged ? ch->tirRim + 1 : rims;
  if (edged) {
    const int event = cut.floor >= 0 ? cut.event : face;
    ch->rimSurface[ch->tirRim] = EventSurface(r, event);
    ch->tirSurface = EventSurface(r, event);
    ch->tirFloor = cut.floor >= 0 ? kFloors[cut.floor] + kRestrictEdgeRoom : 0.0;
  }
}

double FitPieceCut(FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch, int p, int event,
                   int floor, GhostFitPiece* into = nullptr) {
  job->tirEvent = floor >= 0 ? event : -1;
  job->tirFloor = floor >= 0 ? kFloors[floor] : 0.0;
  return FitRange(job, system, ch, p, into != nullptr ? into : &ch->pieces[p]);
}

// A cut-back piece's cut-away rays, fitted on their own into the next split
// part of *pool (their edge at the floor the complement of the piece's):
// kept, on enough rays, where that fit holds as well as the rest - in the
// checked range of angles to the cut's own bar; past it, where the piece
// itself may be drawn missing by more (no floor holding it, its deepest cut
// is drawn), to the bar every piece is held to there: not wild on the
// guard's rays. A band the fit lands a few pixels off is drawn so, where
// dropping it would cut a straight edge across the ghost and lose its light.
// There a band whose fit goes wild only towards the end of the range (where
// its last rays, few, graze the most) is drawn up to the guard's last angle
// before that, fading out over the guard's step before it (GhostFitPiece::
// tFade), where it reaches at least kLeastReachDegrees.
// The cut-away rays are a thin band of the domain, which the fit's grid
// samples sparsely: the band is sampled afresh, kSplitGridX x kSplitGridY
// over each sampled angle's domain in piece p's range, and those rays are
// added to the fit's (then dropped again).
void SampleBand(const Route& r, const GhostFitSystem& system, const GhostFitChannel& ch, int p,
                int event, double below) {
  constexpr double lowDegrees = kSplitDegrees - kOverlapDegrees, highDegrees = kSplitDegrees + kOverlapDegrees;
  const int from = FitScratch().count;
  for (int j = 0; j < kFitSlopeSamples; ++j) {
    const double degrees = kMaxDegrees * j / (kFitSlopeSamples - 1);
    const FitDomainSample& d = ch.domain[j];
    if ((p == 0 && degrees > highDegrees) || (p == 1 && degrees < lowDegrees) || d.xMax <= 0.0) {
      continue;
    }
    for (int b = 0; b < kSplitGridY; ++b) {
      for (int a = 0; a < kSplitGridX && FitScratch().count < kMaxSamples; ++a) {
        Sample& s = FitScratch().samples[FitScratch().count];
        const double x = d.xMax * a / (kSplitGridX - 1);
        const double y = d.yLow + (d.yHigh - d.yLow) * b / (kSplitGridY - 1);
        if (!TraceSample(r, x, y, std::tan(degrees * kDegree), &s) || !(s.margin[event] < below)) {
          continue;
        }
        s.degrees = degrees;
        s.heldOut = false;
        ++FitScratch().count;
      }
    }
  }
  ScaleSamples(system, ch.scale, from);
}

void SplitOff(const Route& r, FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch, int p,
              int event, int floor, SplitPool* pool) {
  if (pool->splitCount >= kMaxFitSplits) {
    return;
  }
  // Cleared, so that the rims and crossings the path lacks hold no earlier fit's.
  pool->splits[pool->splitCount] = {};
  const int fitted = FitScratch().count;
  SampleBand(r, system, *ch, p, event, kFloors[floor] + 2.0 * kRestrictEdgeRoom);
  job->outer = true;
  const double miss = FitPieceCut(job, system, ch, p, event, floor, &pool->splits[pool->splitCount]);
  job->outer = false;
  const int rays = PieceMisses().count;
  GhostFitPiece& part = pool->splits[pool->splitCount];
  const double reach = p == 0 ? 0.0 : GuardReach(*ch, part, system, kWildGuardPx);
  if (p == 1 && reach < kMaxDegrees) {
    part.tHigh = std::tan(reach * kDegree);
    part.tFade = std::tan((reach - kGuardStepDegrees) * kDegree);
  }
  const bool holds = p == 0 ? miss <= kRestrictP99Px : reach >= kLeastReachDegrees;
  if (holds && rays >= kMinSplitRays) {
    ch->outerPiece[p] = pool->splitCount++;
  }
  FitScratch().count = fitted;
}

// Fits piece p cut at `event` (floor -1: not cut) in the channel's layout,
// and measures it.
Cut FitCut(FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch, int p, int event,
           int floor) {
  const double miss = FitPieceCut(job, system, ch, p, event, floor);
  const int kept = PieceMisses().count;
  return {floor >= 0 ? event : -1, floor, miss, GuardMiss(*ch, ch->pieces[p], system), kept};
}

// Fits piece p uncut with its landing a quotient, over its rays and those
// beyond (traced for it, then dropped again), and measures it.
Cut FitQuotientCut(const Route& r, FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch,
                   int p) {
  const int traced = FitScratch().count;
  SampleBeyond(r, system, *ch, p);
  job->quotient = true;
  const Cut cut = FitCut(job, system, ch, p, -1, -1);
  job->quotient = false;
  FitScratch().count = traced;
  return cut;
}

// Searches piece p's floors at `event` (the other piece laid out as in
// *layout), as FitRestricting describes; `open` is the uncut piece's.
Cut ChooseFloor(const Route& r, FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch,
                int rims, int p, int event, const Cut& open, Cut* layout, const bool* grazing) {
  Cut cuts[kPlainFloorCount];  // the plain floors are searched here; DeepenCut tries the rest
  double best = open.miss;
  int chosen = -2;
  for (int k = 0; k < kPlainFloorCount && chosen == -2; ++k) {
    layout[p] = {event, k, 0.0, 0.0, 0};
    LayOutRims(r, rims, layout, grazing, event, ch);
    cuts[k] = FitCut(job, system, ch, p, event, k);
    best = std::min(best, cuts[k].miss);
    chosen = cuts[k].miss <= kRestrictP99Px && cuts[k].guard <= kWildGuardPx ? k : -2;
  }
  if (chosen == -2) {
    chosen = open.miss <= 1.2 * best ? -1 : kPlainFloorCount - 1;
    for (int k = 0; chosen >= 0 && k < kPlainFloorCount; ++k) {
      if (cuts[k].miss <= 1.2 * best) {
        chosen = k;
        break;
      }
    }
  }
  // A choice still wild on the guard's rays gives way to the least floor
  // that is not.
  const double wild = chosen < 0 ? open.guard : cuts[chosen].guard;
  for (int k = 0; wild > kWildGuardPx && k < kPlainFloorCount; ++k) {
    if (cuts[k].guard <= kWildGuardPx) {
      chosen = k;
      break;
    }
  }
  layout[p] = open;
  return chosen < 0 ? open : cuts[chosen];
}

// Piece p cut at `event` at the floors past the plain ones, the least that
// is not wild on the guard's rays (the other piece laid out as in *layout);
// `wild` where none is tamed.
Cut DeepenCut(const Route& r, FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch, int rims,
              int p, int event, const Cut& wild, Cut* layout, const bool* grazing) {
  const Cut before = layout[p];
  Cut cut = wild;
  for (int k = kPlainFloorCount; k < kFloorCount && cut.guard > kWildGuardPx; ++k) {
    layout[p] = {event, k, 0.0, 0.0, 0};
    LayOutRims(r, rims, layout, grazing, event, ch);
    const Cut deeper = FitCut(job, system, ch, p, event, k);
    cut = deeper.guard <= kWildGuardPx ? deeper : cut;
  }
  layout[p] = before;
  return cut;
}

// The better of two cuts: `b` where it misses the guard's rays by less than
// `a` does by a fifth, else `a`.
Cut Better(const Cut& a, const Cut& b) { return 1.2 * b.guard < a.guard ? b : a; }

// The last resort: a part whose fits still miss the guard's rays wildly is
// not drawn (a split part's rays are then lost with the cut; a piece's whole
// range of angles goes dark), rather than drawn off in the frame.
void DropWild(const GhostFitSystem& system, GhostFitChannel* ch, const SplitPool* pool) {
  double worst = 0.0;
  for (int p = 0; p < kMaxFitPieces; ++p) {
    const int outer = ch->outerPiece[p];
    const double split = outer >= 0 ? GuardMiss(*ch, pool->splits[outer], system) : 0.0;
    if (split > kWildGuardPx) {
      ch->outerPiece[p] = -1;
    }
    const double miss = GuardMiss(*ch, ch->pieces[p], system);
    ch->dropped[p] = miss > kWildGuardPx;
    worst = std::max(worst, std::max(miss, split));
    if (p == 0) ch->accuracy.guardP99Px = miss;
  }
  ch->accuracy.guardWorstPx = worst;
}

// A channel the plain and grazing fits miss, whose ray may be followed from
// its second reflection on (see GhostFitChannel::tailed), fitted tailed over
// all its rays in every piece: kept so where every piece holds (within
// kTailGuardPx on the guard's rays, whose rays near the edge land furthest
// off: a few pixels over the checked angles), the channel
// then neither cut back nor split. Otherwise it is left as it was found.
bool FitTailed(const Route& r, FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch, int rims,
               int face, const SplitPool* pool) {
  if (ch->tailCount == 0) return false;
  const Cut open[kMaxFitPieces] = {{-1, -1, 0.0, 0.0, 0}, {-1, -1, 0.0, 0.0, 0}};
  const bool plain[kMaxFitPieces] = {false, false};
  ch->tailed = true;
  LayOutRims(r, rims, open, plain, face, ch);
  job->grazingEvent = -1;
  bool holds = true;
  for (int p = 0; p < kMaxFitPieces && holds; ++p) {
    const Cut tailed = FitCut(job, system, ch, p, -1, -1);
    holds = tailed.miss <= kRestrictP99Px && tailed.guard <= kTailGuardPx[p];
  }
  if (!holds) {
    ch->tailed = false;
    ch->rimCount = rims;
    return false;
  }
  for (int p = 0; p < kMaxFitPieces; ++p) {
    ch->cutBack[p] = ch->split[p] = ch->restricted[p] = false;
  }
  DropWild(system, ch, pool);
  return true;
}

}  // namespace

void FitRestricting(const Route& r, FitJob* job, const GhostFitSystem& system,
                    GhostFitChannel* ch, SplitPool* pool) {
  const int rims = ch->rimCount;
  Cut layout[kMaxFitPieces] = {{-1, -1, 0.0, 0.0, 0}, {-1, -1, 0.0, 0.0, 0}};
  bool grazing[kMaxFitPieces] = {false, false};
  const int face = NearestTotalReflection(r);
  LayOutRims(r, rims, layout, grazing, face, ch);
  Cut open[kMaxFitPieces];
  bool holds[kMaxFitPieces];
  for (int p = 0; p < kMaxFitPieces; ++p) {
    open[p] = FitCut(job, system, ch, p, -1, -1);
    layout[p] = open[p];
    holds[p] = open[p].miss <= kRestrictP99Px && open[p].guard <= kWildGuardPx;
    grazing[p] = (!holds[p] || open[p].miss > kTryGrazingP99Px) && face >= 0;
  }
  if (!grazing[0] && !grazing[1] && holds[0] && holds[1]) {
    DropWild(system, ch, pool);
    return;
  }
  // A piece the plain fit misses, or holds only loosely, is fitted grazing
  // total reflection at the face nearest it (see GhostFitPiece) over all its
  // rays. One the plain fit misses is kept so where that holds; one it holds
  // where that holds its rays and the guard's closer still. Only where both
  // miss is the piece cut back, plainly.
  LayOutRims(r, rims, layout, grazing, face, ch);
  for (int p = 0; p < kMaxFitPieces; ++p) {
    if (!grazing[p]) continue;
    job->grazingEvent = face;
    const Cut grazed = FitCut(job, system, ch, p, -1, -1);
    job->grazingEvent = -1;
    const bool closer = grazed.miss < open[p].miss && grazed.guard <= open[p].guard;
    grazing[p] = grazed.miss <= kRestrictP99Px && grazed.guard <= kWildGuardPx && (!holds[p] || closer);
    holds[p] = holds[p] || grazing[p];
    open[p] = grazing[p] ? grazed : open[p];
    layout[p] = open[p];
  }
  // A piece missed still, grazing or not, is fitted with its landing a
  // quotient (see GhostFitPiece), plainly, over all its rays, and kept so
  // where that holds; only where it misses too is the piece cut back. One
  // whose plain fit misses by more than kPoleInsidePx is not tried: its
  // landing runs off at the edge itself (a ray near total reflection, or
  // leaving sideways), which no smooth denominator follows (on the presets
  // every quotient kept had a plain miss under 14 px, and none over 40 px
  // held).
  bool quotient[kMaxFitPieces] = {false, false};
  for (int p = 0; p < kMaxFitPieces; ++p) {
    if (holds[p] || open[p].miss > kPoleInsidePx) continue;
    const Cut fitted = FitQuotientCut(r, job, system, ch, p);
    quotient[p] = holds[p] = fitted.miss <= kRestrictP99Px && fitted.guard <= kWildGuardPx;
    open[p] = quotient[p] ? fitted : open[p];
    layout[p] = open[p];
  }
  // Where a piece misses still, the channel is fitted tailed (see
  // GhostFitChannel::tailed), every piece alike, before any is cut back.
  if (!(holds[0] && holds[1]) && FitTailed(r, job, system, ch, rims, face, pool)) {
    return;
  }
  for (int p = 0; p < kMaxFitPieces; ++p) {
    if (holds[p]) continue;
    Cut cut = face >= 0 ? ChooseFloor(r, job, system, ch, rims, p, face, open[p], layout, grazing) : open[p];
    if (cut.guard > kWildGuardPx) {
      cut = Better(cut, ChooseFloor(r, job, system, ch, rims, p, r.events, open[p], layout, grazing));
    }
    for (const int event : {face, r.events}) {
      if (p == 1 && event >= 0 && cut.guard > kWildGuardPx) {
        cut = DeepenCut(r, job, system, ch, rims, p, event, cut, layout, grazing);
      }
    }
    layout[p] = cut;
  }
  // The final layout, every piece fitted in it, and the cut-away rays split
  // off where they can be fitted.
  LayOutRims(r, rims, layout, grazing, face, ch);
  for (int p = 0; p < kMaxFitPieces; ++p) {
    ch->cutBack[p] = layout[p].floor >= 0;
    job->grazingEvent = grazing[p] ? face : -1;
    if (layout[p].floor >= 0) {
      SplitOff(r, job, system, ch, p, layout[p].event, layout[p].floor, pool);
    }
    if (quotient[p]) {
      FitQuotientCut(r, job, system, ch, p);
    } else {
      FitPieceCut(job, system, ch, p, layout[p].event, layout[p].floor);
    }
  }
  DropWild(system, ch, pool);
  for (int p = 0; p < kMaxFitPieces; ++p) {
    ch->split[p] = ch->outerPiece[p] >= 0;
    ch->restricted[p] = layout[p].floor >= 0 && !ch->split[p];
  }
}

}  // namespace ghost_fitting
