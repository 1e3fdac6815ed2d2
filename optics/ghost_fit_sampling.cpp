// Sampling a ghost's rays for its fits: the fitting threads' scratch, the
// paraxial start, the grids of traced rays over each light angle's box of
// entrance points (grown and narrowed to where the rays pass), the
// held-out rays, and the rims that can clip.
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

constexpr double kRimCanClip = 0.97;  // a rim whose rho reaches this among passing rays is fitted
// Growths and narrowings share one budget of passes in SampleSlope: 3 more traces after the first,
// or 6 when narrowing is allowed.
constexpr int kMaxGrowths = 3;
constexpr int kMaxNarrowings = 3;

}  // namespace

// Handed out by reference so that a thread can be given its own number; a thread that sets none
// has slot 0.
int& FitSlot() {
  thread_local int slot = 0;
  return slot;
}

// Samples pile up here across calls, and `count` marks the end of those committed. Callers
// remember an earlier count to scale, flag or drop just the rays added since.
Scratch& FitScratch() {
  static Scratch scratch[kMaxFitThreads];
  return OwnSlot(scratch);
}

// Traces two rays close to the axis, one displaced by kHeight and one tilted by kSlope, and
// divides their heights at each stop crossing by that input. A stop height is then about
// paraxial[k][0] * y + paraxial[k][1] * t. It must run before any sampling: TraceSample compares
// each ray with the crossings and events set here.
void FindParaxial(Route* r) {
  const TraceClips none = {false, 1.0, nullptr, 0.0};
  TraceResult a, b;
  constexpr double kHeight = 1e-3, kSlope = 1e-5;
  TraceRay3d(r->lens, r->route, none, 0.0, kHeight, 0.0, &a);
  TraceRay3d(r->lens, r->route, none, 0.0, 0.0, kSlope, &b);
  r->crossings = std::min(a.stopCrossings, kMaxFitCrossings);
  r->events = a.eventCount;
  for (int e = 0; e < a.eventCount; ++e) {
    r->eventSurface[e] = a.surface[e];
  }
  for (int k = 0; k < r->crossings; ++k) {
    r->paraxial[k][0] = a.stopY[k] / kHeight;
    r->paraxial[k][1] = k < b.stopCrossings ? b.stopY[k] / kSlope : 0.0;
  }
}

namespace {

// The entrance box the full stop's paraxial discs leave at t, with room for
// the aberrations, inside the front rim's (with the margin).
Box ParaxialBox(const Route& r, double stopRadius, double front, double t) {
  Box box = {front, -front, front};
  for (int k = 0; k < r.crossings; ++k) {
    const double aa = r.paraxial[k][0], ba = r.paraxial[k][1];
    // Here the stop height hardly depends on the entrance height, so this crossing bounds nothing
    // and the division below would blow up.
    if (std::fabs(aa) < 1e-6) {
      continue;
    }
    // The centre solves aa * y + ba * t = 0. With aa = 0.5, ba = 10, t = 0.1, a stop radius of 5
    // and a front of 20, the centre is -2 and the radius 14 + 1 = 15, so y runs from -17 to 13.
    const double centre = -ba * t / aa, radius = 1.4 * stopRadius / std::fabs(aa) + 0.05 * front;
    box.xMax = std::min(box.xMax, radius);
    box.yLow = std::max(box.yLow, centre - radius);
    box.yHigh = std::min(box.yHigh, centre + radius);
  }
  // Discs that share no height leave no usable box; the search then starts from the whole front.
  if (!(box.yLow < box.yHigh)) {
    box = {front, -front, front};
  }
  return box;
}

}  // namespace

// Fills *s from one traced ray and returns false for a ray the fits can't use. A refused ray may
// leave *s partly written, so its contents count only after true.
bool TraceSample(const Route& r, double x, double y, double t, Sample* s,
                 double stopLimit, double rimReach) {
  static TraceResult results[kMaxFitThreads];
  TraceResult& result = OwnSlot(results);
  // Tracing goes without clipping so that rays somewhat past the stop and rims still land; the
  // limits passed in decide afterwards which are kept.
  const TraceClips none = {false, 1.0, nullptr, 0.0};
  // A ray with other events or crossings than the paraxial one is refused, since the per-event and
  // per-crossing arrays are fitted entry by entry across rays.
  if (TraceRay3d(r.lens, r.route, none, x, y, t, &result) != TraceFate::Landed ||
      result.eventCount != r.events || result.stopCrossings != r.crossings) {
    return false;
  }
  if (result.overRim > rimReach) {
    return false;
  }
  s->stopReach = 0.0;
  for (int k = 0; k < r.crossings; ++k) {
    s->stopReach = std::max(s->stopReach, std::hypot(result.stopX[k], result.stopY[k]));
  }
  if (s->stopReach > stopLimit) {
    return false;
  }
  // A finite stop limit marks the ray as an inner one; InRange keeps inner and full rays apart by
  // this flag.
  s->inner = std::isfinite(stopLimit);
  s->beyond = false;
  s->x = x;
  s->y = y;
  s->t = t;
  s->landingX = result.landingX;
  s->landingY = result.landingY;
  for (int k = 0; k < r.crossings; ++k) {
    s->stopX[k] = result.stopX[k];
    s->stopY[k] = result.stopY[k];
  }
  // The two reflectances are divided out, leaving the rest of the path's transmission: 0.0009 in
  // total with reflectances 0.04 and 0.025 gives 0.9.
  const double reflected = result.reflectance[0] * result.reflectance[1];
  s->transmission = reflected > 0.0 ? result.transmission / reflected : 0.0;
  for (int k = 0; k < 2; ++k) {
    s->incidence2[k] = result.reflectCos[k] * result.reflectCos[k];
  }
  s->tirMargin = result.tirMargin;
  s->overRim = result.overRim;
  for (int e = 0; e < r.events; ++e) {
    const double rim = r.lens.surfaces[result.surface[e]].diameter / 2.0;
    s->rho2[e] = static_cast<float>((result.x[e] * result.x[e] + result.y[e] * result.y[e]) /
                                    (rim * rim));
    s->margin[e] = static_cast<float>(result.margin[e]);
  }
  // The exit takes the slot after the last event, so `margin` needs room for r.events + 1 entries.
  s->margin[r.events] = static_cast<float>(result.exitCos * result.exitCos);
  s->turn[0] = result.turnX;
  s->turn[1] = result.turnY;
  s->turn[2] = result.turnDirX;
  s->turn[3] = result.turnDirY;
  s->tailPassed = result.tailTransmission;
  s->exitCos2 = result.exitCos * result.exitCos;
  // Stays 1 where the route has no tail events; otherwise the smallest margin among the last
  // tailEvents.
  s->tailMargin = 1.0;
  for (int e = r.events - r.tailEvents; e < r.events; ++e) {
    s->tailMargin = std::min(s->tailMargin, result.margin[e]);
  }
  return true;
}

namespace {

// Traces the grid over `box` at t; returns the rays kept and, in *edge, which
// sides had a kept ray on them (1: x max, 2: y low, 4: y high).
int TraceGrid(const Route& r, const Box& box, double t, double degrees, const Sampling& sampling,
              int* edge) {
  const int nx = sampling.gridX, ny = sampling.gridY;
  const double stopLimit = kInnerRoom * sampling.reach;
  *edge = 0;
  int kept = 0;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      // Only x >= 0 is traced: the tilt lies in y, so the other half mirrors this one.
      const double x = box.xMax * i / (nx - 1);
      const double y = box.yLow + (box.yHigh - box.yLow) * j / (ny - 1);
      // Rays go past the committed count without advancing it, so a further pass overwrites this
      // one. A refused ray's slot is reused by the next.
      Sample& s = FitScratch().samples[FitScratch().count + kept];
      if (!TraceSample(r, x, y, t, &s, stopLimit)) {
        continue;
      }
      s.degrees = degrees;
      s.heldOut = false;
      ++kept;
      *edge |= (i == nx - 1 ? 1 : 0) | (j == 0 ? 2 : 0) | (j == ny - 1 ? 4 : 0);
    }
  }
  return kept;
}

// The box of the rays TraceGrid kept at the start of this slope's samples,
// one grid step of `box` around them (x from 0), inside the front's reach;
// false when none was kept.
bool KeptBox(const Box& box, int kept, double front, const Sampling& sampling, Box* out) {
  if (kept == 0) {
    return false;
  }
  const double dx = box.xMax / (sampling.gridX - 1);
  const double dy = (box.yHigh - box.yLow) / (sampling.gridY - 1);
  Box found = {0.0, HUGE_VAL, -HUGE_VAL};
  for (int n = 0; n < kept; ++n) {
    const Sample& s = FitScratch().samples[FitScratch().count + n];
    found.xMax = std::max(found.xMax, s.x);
    found.yLow = std::min(found.yLow, s.y);
    found.yHigh = std::max(found.yHigh, s.y);
  }
  *out = {std::min(front, found.xMax + dx), std::max(-front, found.yLow - dy),
          std::min(front, found.yHigh + dy)};
  return true;
}

}  // namespace

void SampleSlope(const Route& r, const GhostFitSystem& system, double degrees, bool narrow,
                 const Sampling& sampling, FitDomainSample* domain, Box* used) {
  const double t = std::tan(degrees * kDegree);
  // A tilted ray crosses the plane z = 0 away from where it meets the front
  // sphere, by the sphere's sag there times t.
  const double r0 = r.lens.surfaces[0].radius, h = system.frontRadius;
  // A radius of 0 stands for a flat face, with no sag. For r0 = 50 and h = 30 the sag is 50 - 40 =
  // 10, which at t = 0.5 widens the front by 5.
  const double sag = r0 == 0.0 ? 0.0 : std::fabs(r0) - std::sqrt(std::max(0.0, r0 * r0 - h * h));
  const double front = h * kFitMargin + sag * t;
  Box box = sampling.start != nullptr
                ? *sampling.start
                : ParaxialBox(r, std::min(system.fullStopRadius, kInnerRoom * sampling.reach), front, t);
  int kept = 0;
  for (int pass = 0;; ++pass) {
    int edge = 0;
    kept = TraceGrid(r, box, t, degrees, sampling, &edge);
    // Leaving right after a trace keeps `box` the one that the samples in scratch came from.
    if (pass == kMaxGrowths + (narrow ? kMaxNarrowings : 0)) {
      break;
    }
    const double grow = 0.5 * std::max(box.yHigh - box.yLow, box.xMax);
    // Only sides with a kept ray on them move outwards. A side already at the front's limit stays
    // put and so doesn't count as grown, which lets the loop end.
    Box next = {edge & 1 ? std::min(front, box.xMax + grow) : box.xMax,
                edge & 2 ? std::max(-front, box.yLow - grow) : box.yLow,
                edge & 4 ? std::min(front, box.yHigh + grow) : box.yHigh};
    Box fill = box;
    const bool grown = next.xMax != box.xMax || next.yLow != box.yLow || next.yHigh != box.yHigh;
    // Narrowing waits until no side grows, and is tried only when few rays were kept in a small
    // share of the box: the same grid over a smaller box then lands more rays.
    if (!grown && narrow && kept < sampling.thin && KeptBox(box, kept, front, sampling, &fill) &&
        fill.xMax * (fill.yHigh - fill.yLow) < kNarrowShare * box.xMax * (box.yHigh - box.yLow)) {
      next = fill;
    } else if (!grown) {
      break;
    }
    box = next;
  }
  *domain = {t, 0.0, HUGE_VAL, -HUGE_VAL};
  for (int n = 0; n < kept; ++n) {
    const Sample& s = FitScratch().samples[FitScratch().count + n];
    // Only rays within the rims and the reach shape the domain; those further out remain as
    // samples for the fits.
    if (s.overRim <= 1.0 && s.stopReach <= sampling.reach) {
      domain->xMax = std::max(domain->xMax, s.x);
      domain->yLow = std::min(domain->yLow, s.y);
      domain->yHigh = std::max(domain->yHigh, s.y);
    }
  }
  if (!(domain->yLow <= domain->yHigh)) {
    *domain = {t, 0.0, 0.0, 0.0};
  } else {
    // One grid step around the passing rays: the edge lies within it.
    const double dx = box.xMax / (sampling.gridX - 1);
    const double dy = (box.yHigh - box.yLow) / (sampling.gridY - 1);
    domain->xMax += dx;
    domain->yLow -= dy;
    domain->yHigh += dy;
  }
  *used = box;
  // Commits the last pass's rays; until here they could be overwritten.
  FitScratch().count += kept;
}

// Finds each event's largest rho^2 among sampled rays that pass the stop at every crossing, then
// takes the rims that reach far enough, the largest first, up to kMaxFitRims.
void ChooseRims(const Route& r, GhostFitChannel* ch, FitJob* job) {
  double reach[kMaxTraceEvents] = {};
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    bool passesStop = true;
    for (int k = 0; k < r.crossings; ++k) {
      const double h2 = s.stopX[k] * s.stopX[k] + s.stopY[k] * s.stopY[k];
      passesStop = passesStop && h2 <= r.lens.surfaces[r.stop].diameter *
                                           r.lens.surfaces[r.stop].diameter / 4.0;
    }
    if (!passesStop) {
      continue;
    }
    for (int e = 0; e < r.events; ++e) {
      reach[e] = std::max(reach[e], static_cast<double>(s.rho2[e]));
    }
  }
  ch->rimCount = 0;
  for (;;) {
    int best = -1;
    for (int e = 0; e < r.events; ++e) {
      // `reach` holds squares, so the limit is squared too: 0.97 becomes 0.9409. The stop is left
      // out, being fitted through its crossings.
      if (r.eventSurface[e] != r.stop && reach[e] >= kRimCanClip * kRimCanClip &&
          (best < 0 || reach[e] > reach[best])) {
        best = e;
      }
    }
    if (best < 0 || ch->rimCount == kMaxFitRims) {
      break;
    }
    // rimEvent and rimSurface share one index, by which RimValue later finds the rim's rho^2.
    job->rimEvent[ch->rimCount] = best;
    ch->rimSurface[ch->rimCount] = r.eventSurface[best];
    ++ch->rimCount;
    // Zeroed so that the next round picks another event.
    reach[best] = 0.0;
  }
}

// Divides in place, so each sample must pass through once; `from` spares those already scaled.
// Afterwards t is a share of maxTan, the unit of a job's tLow and tHigh.
void ScaleSamples(const GhostFitSystem& system, double scale, int from) {
  for (int n = from; n < FitScratch().count; ++n) {
    Sample& s = FitScratch().samples[n];
    s.x /= scale;
    s.y /= scale;
    s.t /= system.maxTan;
  }
}

// Adds rays at kCheckDegrees behind the present samples and flags them, so that AccumulatePiece
// leaves them out of the fit. `scale` must be the one the fitted rays were divided by, or the two
// sets would not compare.
void HoldOut(const Route& r, const GhostFitSystem& system, bool narrow, double scale) {
  const int from = FitScratch().count;
  FitDomainSample unused;
  Box grid;
  SampleSlope(r, system, kCheckDegrees, narrow, kFullSampling, &unused, &grid);
  for (int n = from; n < FitScratch().count; ++n) {
    FitScratch().samples[n].heldOut = true;
  }
  ScaleSamples(system, scale, from);
}

}  // namespace ghost_fitting
