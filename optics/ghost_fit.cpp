// Fitting the ghosts' polynomials to exactly traced rays, when a lens is read.
//
// For each ghost and channel, rays are traced at kFitSlopeSamples light
// angles from 0 to 36 degrees, on a grid over the box of entrance points
// whose rays pass the full stop at every crossing (found from the paraxial
// discs, then grown while rays pass at its edge, and for a ghost left short
// of rays, narrowed to where they pass). Only x >= 0 is traced: the
// mirror symmetry gives the rest, and the bases hold it exactly. A ray enters
// the fit when it lands and comes no further than kFitMargin over any rim or
// the full stop, so that the fit also covers the edge cells a mesh lays just
// outside the passing rays. The fit is the least-squares solution of the
// normal equations G c = A^T b, G = A^T A, over the monomials (scaled so that
// |x|, |y|, t <= 1 on the domain), by Cholesky's factorisation with a small
// ridge (Golub and Van Loan 5.3): the scaled monomials up to degree 7 are far
// from dependent over a domain of rays, and every fit is checked on its rays.
// A channel's inner fits (for a small opening) are made the same way from
// rays traced afresh over the part of that box whose rays cross the stop near
// its centre (FitInner).
#include "optics/ghost_fit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>

#include "optics/coating.h"
#include "optics/trace3d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kMaxDegrees = 36.0;
constexpr double kFadeDegrees = 35.0;
constexpr double kSplitDegrees = 20.0;  // piece 0 up to here, piece 1 beyond
constexpr double kOverlapDegrees = 2.0;  // each piece's rays reach this far into the other
constexpr double kHandOverDegrees = 1.0;  // piece 0 gives way to piece 1 over this (see CollapseGhost):
                                          // within its rays' reach, where it still holds them closely
constexpr double kWideOverlapDegrees = 4.0;  // piece 0's, where the held-out rays call for it (FitRange)
constexpr double kHeldOutP99Px = 0.5;  // piece 0's held-out misses beyond this call for the wider range
constexpr double kCheckDegrees = 20.0;   // accuracy is reported up to here
constexpr double kFitMargin = 1.08;
constexpr double kRimCanClip = 0.97;  // a rim whose rho reaches this among passing rays is fitted
constexpr double kPixelsPerEfl = 724.26;
constexpr double kDegreeFiveP99Px = 0.5;  // beyond this on its rays, a piece takes degree 7
constexpr double kRestrictP99Px = 0.9;    // beyond this at degree 7, the domain is cut back
constexpr double kWildGuardPx = 20.0;     // beyond this on the guard's rays, cut back, or not drawn
constexpr double kInnerShare = 0.3;       // the inner reach, a share of the full stop's radius
constexpr double kInnerRoom = 1.25;       // the inner fits' rays reach this far past the inner reach
constexpr double kInnerDegreeFiveP99Px = 0.02;  // the inner fits take degree 7 beyond this
constexpr int kInnerRays = 4 * kMaxFitTerms;     // the inner fits are made from at least this many rays
constexpr int kMinSplitRays = 60;         // a split part is fitted on at least this many rays
constexpr int kGridX = 12, kGridY = 16;
constexpr int kInnerGridX = 10, kInnerGridY = 13;  // the inner fits' grid: a smoother, smaller domain
constexpr int kMaxGrowths = 3;
constexpr int kMaxNarrowings = 3;
constexpr double kNarrowShare = 0.5;  // the kept rays' box under this share of the grid's ...
constexpr int kThinShare = 8;  // ... and fewer rays kept than the grid's over this: narrow
constexpr int kFewRays = 8 * kMaxFitTerms;  // a ghost with fewer rays is sampled again, narrowing
constexpr int kSplitGridX = 24, kSplitGridY = 32;  // the denser grid a split part is fitted on
constexpr int kMaxSplitSamples = 8000;
constexpr int kMaxSamples = (kFitSlopeSamples + 1) * kGridX * kGridY + kMaxSplitSamples;
constexpr int kMaxRims = kMaxTraceEvents;

// One traced ray, what the fits are made from.
struct Sample {
  double x, y, t;  // scaled: x / scale, y / scale, t / maxTan (x, y in mm until scaled)
  double landingX, landingY;
  double stopX[kMaxFitCrossings], stopY[kMaxFitCrossings];
  double transmission;  // of the faces that do not reflect
  double incidence2[2];  // cos^2 of incidence at the two reflections
  double tirMargin;
  double overRim;  // the largest rho over every rim and the full stop
  double stopReach;  // mm: the largest distance from the axis of its stop crossings
  bool inner;        // sampled for the inner fits
  double root;     // a grazing fit's s at this ray: the root of its fitted radicand
  float rho2[kMaxRims];
  float margin[kMaxRims + 1];  // the Snell radicand at each meeting; after the last, the
                              // landing ray's cos^2 with the axis (see ExitEvent)
  double degrees;
  bool heldOut;  // traced to measure the fits at the end of the checked range, not fitted
};

struct Scratch {
  Sample samples[kMaxSamples];
  int count;
};

// The fitting threads' scratch: each thread fitting ghosts (at most
// kMaxFitThreads of them, one lens fitted at a time) has a slot of each
// piece of scratch, its own; the thread that calls BuildGhostFits has slot 0.
int& FitSlot() {
  thread_local int slot = 0;
  return slot;
}

template <typename T>
T& OwnSlot(T (&slots)[kMaxFitThreads]) {
  return slots[FitSlot()];
}

// The traced samples of the ghost being fitted on this thread: emptied at the
// start of each ghost's fit, so nothing to reset; some megabytes a thread,
// kept off the stack.
Scratch& FitScratch() {
  static Scratch scratch[kMaxFitThreads];
  return OwnSlot(scratch);
}

struct Route {
  const Lens& lens;
  TraceRoute route;
  int stop;
  int events;
  int eventSurface[kMaxTraceEvents];
  double paraxial[kMaxFitCrossings][2];
  int crossings;
};

// Paraxial d(stop y)/dy and d(stop y)/dt from two near-axis rays.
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

struct Box {
  double xMax, yLow, yHigh;
};

// The entrance box the full stop's paraxial discs leave at t, with room for
// the aberrations, inside the front rim's (with the margin).
Box ParaxialBox(const Route& r, double stopRadius, double front, double t) {
  Box box = {front, -front, front};
  for (int k = 0; k < r.crossings; ++k) {
    const double aa = r.paraxial[k][0], ba = r.paraxial[k][1];
    if (std::fabs(aa) < 1e-6) {
      continue;
    }
    const double centre = -ba * t / aa, radius = 1.4 * stopRadius / std::fabs(aa) + 0.05 * front;
    box.xMax = std::min(box.xMax, radius);
    box.yLow = std::max(box.yLow, centre - radius);
    box.yHigh = std::min(box.yHigh, centre + radius);
  }
  if (!(box.yLow < box.yHigh)) {
    box = {front, -front, front};
  }
  return box;
}

// What a slope's rays are sampled for: the full fits, or the inner ones.
struct Sampling {
  double reach;      // mm: the domain's rays cross the stop within this (HUGE_VAL: the full stop)
  int gridX, gridY;  // rays a side of the grid
  int thin;          // with fewer rays kept than this, a narrowing slope narrows
  const Box* start;  // the first grid's box, or null: the paraxial discs'
};
constexpr Sampling kFullSampling = {HUGE_VAL, kGridX, kGridY, kGridX * kGridY / kThinShare, nullptr};

// Traces one ray into *s; false when it is not to be fitted: it does not
// land, or comes further than `rimReach` over a rim or the full stop. A
// finite `stopLimit` (mm) samples for the inner fits: rays crossing the stop
// further out are not taken.
bool TraceSample(const Route& r, double x, double y, double t, Sample* s,
                 double stopLimit = HUGE_VAL, double rimReach = kFitMargin) {
  static TraceResult results[kMaxFitThreads];
  TraceResult& result = OwnSlot(results);
  const TraceClips none = {false, 1.0, nullptr, 0.0};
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
  s->inner = std::isfinite(stopLimit);
  s->x = x;
  s->y = y;
  s->t = t;
  s->landingX = result.landingX;
  s->landingY = result.landingY;
  for (int k = 0; k < r.crossings; ++k) {
    s->stopX[k] = result.stopX[k];
    s->stopY[k] = result.stopY[k];
  }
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
  s->margin[r.events] = static_cast<float>(result.exitCos * result.exitCos);
  return true;
}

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
      const double x = box.xMax * i / (nx - 1);
      const double y = box.yLow + (box.yHigh - box.yLow) * j / (ny - 1);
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

// The rays at one t. The box is grown on every side where rays pass at its
// edge and, when `narrow`, narrowed to the kept rays (with a grid step around
// them) where they are few and fill little of it: the paraxial discs of the
// full stop size the box, but a ghost's rims may pass far fewer entrance
// points (in a telephoto, a ghost between the front faces is cut to a few
// millimetres of a 47 mm front by the small rear group), and a grid over the
// whole box leaves it a handful of rays at each angle, too few to fit.
// Records the box of the rays passing the full stop and every rim. For the
// inner fits (a finite reach) the rays are those crossing the stop within
// kInnerRoom times the reach, the domain recorded of those within it.
// The last grid's box goes to *used.
void SampleSlope(const Route& r, const GhostFitSystem& system, double degrees, bool narrow,
                 const Sampling& sampling, FitDomainSample* domain, Box* used) {
  const double t = std::tan(degrees * kDegree);
  // A tilted ray crosses the plane z = 0 away from where it meets the front
  // sphere, by the sphere's sag there times t.
  const double r0 = r.lens.surfaces[0].radius, h = system.frontRadius;
  const double sag = r0 == 0.0 ? 0.0 : std::fabs(r0) - std::sqrt(std::max(0.0, r0 * r0 - h * h));
  const double front = h * kFitMargin + sag * t;
  Box box = sampling.start != nullptr
                ? *sampling.start
                : ParaxialBox(r, std::min(system.fullStopRadius, kInnerRoom * sampling.reach), front, t);
  int kept = 0;
  for (int pass = 0;; ++pass) {
    int edge = 0;
    kept = TraceGrid(r, box, t, degrees, sampling, &edge);
    if (pass == kMaxGrowths + (narrow ? kMaxNarrowings : 0)) {
      break;
    }
    const double grow = 0.5 * std::max(box.yHigh - box.yLow, box.xMax);
    Box next = {edge & 1 ? std::min(front, box.xMax + grow) : box.xMax,
                edge & 2 ? std::max(-front, box.yLow - grow) : box.yLow,
                edge & 4 ? std::min(front, box.yHigh + grow) : box.yHigh};
    Box fill = box;
    const bool grown = next.xMax != box.xMax || next.yLow != box.yLow || next.yHigh != box.yHigh;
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
  FitScratch().count += kept;
}

// --- Least squares ---------------------------------------------------------

constexpr int kMaxOutputs = 1 + kMaxFitCrossings + kMaxFitRims + 1;
constexpr int kMaxUnknowns = 2 * kMaxFitTerms;

struct Normal {
  int n;      // unknowns: the monomials, then (a grazing fit) s times the root's monomials
  int plain;  // of them, the monomials
  int outs;   // right-hand sides
  double g[kMaxUnknowns][kMaxUnknowns];
  double rhs[kMaxOutputs][kMaxUnknowns];
};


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

// The values of a fit's unknowns at a sample (see Normal): the monomials of
// the parity up to `degree`, then, where rootDegree >= 0, s times those up to
// rootDegree. Returns their number.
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

// Solves G c = rhs for every output by Cholesky's G = L L^T, with a ridge
// of 1e-12 of the mean diagonal so that a monomial the rays cannot tell from
// the others gets a small coefficient, not a huge one. The monomials'
// coefficients go to outputs[o], those of the root's (if any) to roots[o].
void Solve(Normal* normal, FitPolynomial* const* outputs, FitPolynomial* const* roots = nullptr) {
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

struct FitJob {
  const GhostFitChannel* channel;
  int rimEvent[kMaxFitRims];  // the meeting of each rim (the restricting one's: tirEvent)
  double tLow, tHigh;         // scaled t of the rays taken
  int tirEvent;               // -1, or the meeting whose radicand restricts the domain ...
  double tirFloor;            // ... to rays where it is at least this
  double checkDegrees;        // the misses are measured up to this angle
  bool outer;                 // the rays the restriction cuts away (radicand below the floor)
  bool inner;                 // the inner fits, over the rays sampled for them
  int grazingEvent;           // -1, or the meeting whose radicand's root a grazing fit takes
};

// The restricting edge clips a little inside the rays fitted, so that a
// mesh's cells fading out across it still lie where the fits hold.
constexpr double kRestrictEdgeRoom = 0.06;

bool InRange(const FitJob& job, const Sample& s) {
  return s.inner == job.inner && s.t >= job.tLow && s.t <= job.tHigh;
}

bool Takes(const FitJob& job, const Sample& s) {
  if (!InRange(job, s) || job.tirEvent < 0) return InRange(job, s);
  return job.outer ? s.margin[job.tirEvent] < job.tirFloor + 2.0 * kRestrictEdgeRoom
                   : s.margin[job.tirEvent] >= job.tirFloor;
}


// A rim's fitted value at a ray: rho^2, or for the restricting edge
// (1 - m) / (1 - edge), which passes 1 where the radicand m falls to the edge.
double RimValue(const FitJob& job, int r, const Sample& s) {
  if (r == job.channel->tirRim) {
    if (job.tirEvent < 0) return job.grazingEvent >= 0 ? 1.0 - s.margin[job.grazingEvent] : 0.0;
    const double inner = (1.0 - s.margin[job.tirEvent]) / (1.0 - job.tirFloor - kRestrictEdgeRoom);
    return job.outer ? 2.0 - inner : inner;
  }
  return s.rho2[job.rimEvent[r]];
}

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

// Builds this thread's PieceNormals for the job's rays, the odd fits' up to
// `degree`.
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
  even.outs = odd.outs = 1 + crossings;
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
    oe[0] = s.landingY;
    oo[0] = s.landingX;
    for (int k = 0; k < crossings; ++k) {
      oe[1 + k] = s.stopY[k];
      oo[1 + k] = s.stopX[k];
    }
    Accumulate(&even, ve, oe);
    Accumulate(&odd, vo, oo);
    const double shading[3] = {std::log(std::max(s.transmission, 1e-300)), s.incidence2[0],
                               s.incidence2[1]};
    Accumulate(&light, vt, shading);
  }
}

// Solves this thread's PieceNormals (built up to at least `degree`) into
// *piece, the odd fits at `degree`.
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

// A fit's value from its first n monomials' values at a point.
double Evaluate(const FitPolynomial& p, const double* values, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += p.coefficients[i] * values[i];
  }
  return sum;
}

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

// A grazing job's piece at `degree` (see GhostFitPiece): its radicand first,
// then the fits as SolvePiece makes them, the landing and ln T with their
// root terms. Built afresh at each degree: the root terms follow the
// monomials, so a lower degree's normals are no leading block of a higher's.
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
  clip.n = clip.plain = FitTermCount(false, false, kClipFitDegree);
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
    MonomialValues(false, false, kClipFitDegree, s, vc);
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
  FitPolynomial* clipOut[kMaxOutputs] = {};
  FitPolynomial* lightOut[3] = {&piece->transmission, &piece->incidence[0], &piece->incidence[1]};
  FitPolynomial* evenRoot[1] = {&piece->rootY};
  FitPolynomial* oddRoot[1] = {&piece->rootX};
  FitPolynomial* lightRootOut[1] = {&piece->rootT};
  for (int k = 0; k < crossings; ++k) {
    evenOut[1 + k] = &piece->stopY[k];
    oddOut[1 + k] = &piece->stopX[k];
  }
  for (int r = 0; r < ch.rimCount; ++r) {
    clipOut[r] = &piece->rim[r];
  }
  Solve(&even, evenOut, grazing ? evenRoot : nullptr);
  Solve(&odd, oddOut, grazing ? oddRoot : nullptr);
  Solve(&clip, clipOut);
  Solve(&light, lightOut, grazing ? lightRootOut : nullptr);
  if (grazing) {
    Solve(&evenStops, evenOut + 1);
    Solve(&oddStops, oddOut + 1);
    Solve(&angles, lightOut + 1);
  } else {
    piece->rootX = piece->rootY = piece->rootT = piece->radicand = {};
  }
}

// A grazing piece's root terms of the landing at a point, s Q_X and s Q_Y,
// its odd and even monomials' values given (those of degree - 2 lead them).
void AddRootLanding(const GhostFitPiece& piece, const Sample& at, const double* vo,
                    const double* ve, double* x, double* y) {
  double vm[kMaxFitTerms];
  MonomialValues(false, false, piece.degree, at, vm);
  const double root = RootOf(Evaluate(piece.radicand, vm, FitTermCount(false, false, piece.degree)));
  *x += root * Evaluate(piece.rootX, vo, FitTermCount(true, true, piece.degree - 2));
  *y += root * Evaluate(piece.rootY, ve, FitTermCount(false, true, piece.degree - 2));
}

// The landing misses (px) and stop misses (share of the full stop) of a
// piece over the passing rays it takes up to kCheckDegrees: those it was
// fitted to, or with `heldOut` those traced to check it (HoldOut).
struct Misses {
  double landing[kMaxSamples];
  int count;
  double stopWorst;
};

// `rescale` takes the samples' scaled x and y to the piece's (the inner
// rays' to the full fits').
void Measure(const FitJob& job, const GhostFitPiece& piece, const GhostFitSystem& system,
             bool heldOut, Misses* misses, double rescale = 1.0) {
  const double pxPerMm = kPixelsPerEfl / system.efl[1];
  misses->count = 0;
  misses->stopWorst = 0.0;
  static double stopSlots[kMaxFitThreads][kMaxSamples];
  double* const stops = OwnSlot(stopSlots);
  int stopCount = 0;
  const int oddTerms = FitTermCount(true, true, piece.degree);
  const int evenTerms = FitTermCount(false, true, piece.degree);
  double vo[kMaxFitTerms], ve[kMaxFitTerms];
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
    double dx = Evaluate(piece.landingX, vo, oddTerms) - s.landingX;
    double dy = Evaluate(piece.landingY, ve, evenTerms) - s.landingY;
    if (piece.grazing) {
      AddRootLanding(piece, at, vo, ve, &dx, &dy);
    }
    misses->landing[misses->count++] = std::hypot(dx, dy) * pxPerMm;
    double worst = 0.0;
    for (int k = 0; k < job.channel->crossingCount; ++k) {
      const double sx = Evaluate(piece.stopX[k], vo, oddTerms) - s.stopX[k];
      const double sy = Evaluate(piece.stopY[k], ve, evenTerms) - s.stopY[k];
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

// The misses of the piece being measured: scratch, refilled by each Measure
// before it is read, so nothing to reset; kept off the stack.
Misses& PieceMisses() {
  static Misses misses[kMaxFitThreads];
  return OwnSlot(misses);
}

// A piece's first fit while another is tried (one a thread): scratch,
// written before it is read.
GhostFitPiece& PlainPiece() {
  static GhostFitPiece pieces[kMaxFitThreads];
  return OwnSlot(pieces);
}

// Picks the rims that can clip: those the passing rays come near.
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
      if (r.eventSurface[e] != r.stop && reach[e] >= kRimCanClip * kRimCanClip &&
          (best < 0 || reach[e] > reach[best])) {
        best = e;
      }
    }
    if (best < 0 || ch->rimCount == kMaxFitRims) {
      break;
    }
    job->rimEvent[ch->rimCount] = best;
    ch->rimSurface[ch->rimCount] = r.eventSurface[best];
    ++ch->rimCount;
    reach[best] = 0.0;
  }
}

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
constexpr int kMaxGuard = (kFitSlopeSamples - 1) * kGuardX * kGuardY;

// Each ray with its monomials' values, worked out once: the odd-x and
// even-x bases of the landing and stop crossings at degree 7 (a lower
// degree's are their first terms) and the rims'.
struct Guard {
  Sample samples[kMaxGuard];
  double odd[kMaxGuard][kMaxFitTerms], even[kMaxGuard][kMaxFitTerms];
  double clip[kMaxGuard][kMaxFitTerms];
  int count;
  double misses[kMaxGuard];
};

// The guard's rays of the channel being fitted on this thread: refilled by
// SampleGuard for each channel before they are read; kept off the stack.
Guard& GuardRays() {
  static Guard guards[kMaxFitThreads];
  return OwnSlot(guards);
}

// Traces the channel's guard rays (scaled as the fit's samples are).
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
        MonomialValues(false, false, kClipFitDegree, s, held.clip[held.count]);
        ++held.count;
      }
    }
  }
}

// Whether `piece`'s fits draw the guard's ray k: every fitted rim's rho^2 (and
// the restricting edge) and every stop crossing's share of the full stop at
// most kEdgeCells, which takes in the edge cells a mesh lays a little past
// each edge, fading out (they are drawn where the fits put them, and there
// a steep map swings the most).
constexpr double kEdgeCells = 1.1;
bool Draws(const GhostFitChannel& ch, const GhostFitPiece& piece, const GhostFitSystem& system, int k) {
  const Guard& held = GuardRays();
  const int clip = FitTermCount(false, false, kClipFitDegree);
  const int odd = FitTermCount(true, true, piece.degree), even = FitTermCount(false, true, piece.degree);
  for (int r = 0; r < ch.rimCount; ++r) {
    if (Evaluate(piece.rim[r], held.clip[k], clip) > kEdgeCells) return false;
  }
  for (int c = 0; c < ch.crossingCount; ++c) {
    const double x = Evaluate(piece.stopX[c], held.odd[k], odd), y = Evaluate(piece.stopY[c], held.even[k], even);
    if (std::hypot(x, y) > kEdgeCells * system.fullStopRadius) return false;
  }
  return true;
}

// The worst over the guard's angles in `piece`'s range of the p99 landing
// miss (px at the demo's scale) over the rays it draws there: a fit may hold
// at most angles and swing at one. 0 when it draws none.
double GuardMiss(const GhostFitChannel& ch, const GhostFitPiece& piece, const GhostFitSystem& system) {
  Guard& held = GuardRays();
  const double pxPerMm = kPixelsPerEfl / system.efl[1];
  double worst = 0.0;
  for (int k = 0; k < held.count;) {
    const double degrees = held.samples[k].degrees;
    int n = 0;
    for (; k < held.count && held.samples[k].degrees == degrees; ++k) {
      const Sample& s = held.samples[k];
      const double t = s.t * system.maxTan;
      if (t < piece.tLow || t > piece.tHigh || !Draws(ch, piece, system, k)) continue;
      double dx = Evaluate(piece.landingX, held.odd[k], FitTermCount(true, true, piece.degree)) - s.landingX;
      double dy = Evaluate(piece.landingY, held.even[k], FitTermCount(false, true, piece.degree)) - s.landingY;
      if (piece.grazing) {
        AddRootLanding(piece, s, held.odd[k], held.even[k], &dx, &dy);
      }
      held.misses[n++] = std::hypot(dx, dy) * pxPerMm;
    }
    worst = std::max(worst, Quantile(held.misses, n, 0.99));
  }
  return worst;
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
    Measure(job, *piece, system, false, &misses);
    p99 = Quantile(misses.landing, misses.count, 0.99);
  }
  if (p99 > (job.inner ? kInnerDegreeFiveP99Px : kDegreeFiveP99Px)) {
    grazing ? FitGrazingPiece(job, 7, piece) : SolvePiece(job, 7, piece);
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
  job->tLow = p == 0 ? 0.0 : std::tan((kSplitDegrees - kOverlapDegrees) * kDegree) / system.maxTan;
  job->tHigh = p == 0 ? std::tan((kSplitDegrees + overlapDegrees) * kDegree) / system.maxTan : 1.0;
  job->checkDegrees = p == 0 ? kCheckDegrees : kMaxDegrees;
  return FitPieceAdaptively(*job, system, ch, into, into == &ch->pieces[0]);
}

// The misses on the held-out rays (one a thread): scratch, refilled by each
// Measure before it is read (PieceMisses keeps the piece's own).
Misses& HeldOutMisses() {
  static Misses misses[kMaxFitThreads];
  return OwnSlot(misses);
}

// The p99 landing miss of *piece on the held-out rays it takes.
double HeldOutMiss(const FitJob& job, const GhostFitPiece& piece, const GhostFitSystem& system) {
  Misses& misses = HeldOutMisses();
  Measure(job, piece, system, true, &misses);
  return Quantile(misses.landing, misses.count, 0.99);
}

// Fits range `p` as FitRangeOnce does, its rays reaching kOverlapDegrees
// into the other range, or further where that holds better.
//
// A fit is least held at the end of its range of t, and the angles sampled
// (1.9 degrees apart) leave piece 0's last checked angle between its last two
// rays: the held-out rays there (HoldOut) show how far the fit strays. Where
// they miss by more than kHeldOutP99Px, piece 0 is fitted again on rays
// reaching kWideOverlapDegrees past, which holds its end of the range like
// its middle; that fit is kept where it misses less, on its own rays and the
// held-out ones alike. A cut-back piece keeps its rays: its floor is chosen
// on its own misses, and the wider range's grazing rays only deepen the cut.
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
constexpr double kFloors[] = {0.02, 0.04, 0.07, 0.1, 0.13, 0.16, 0.2, 0.25, 0.3, 0.4, 0.5};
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
  const bool edged = cut.floor >= 0 || grazing[0] || grazing[1];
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
// kept where that fit holds as well as the rest, on enough rays.
// The cut-away rays are a thin band of the domain, which the fit's grid
// samples sparsely: the band is sampled afresh, kSplitGridX x kSplitGridY
// over each sampled angle's domain in piece p's range, and those rays are
// added to the fit's (then dropped again).
void SampleBand(const Route& r, const GhostFitSystem& system, const GhostFitChannel& ch, int p,
                int event, double below) {
  constexpr double lowDegrees = kSplitDegrees - kOverlapDegrees, highDegrees = kSplitDegrees + kOverlapDegrees;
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
        s.x /= ch.scale;
        s.y /= ch.scale;
        s.t /= system.maxTan;
        ++FitScratch().count;
      }
    }
  }
}

// The split parts one thread has fitted, numbered in the order it fitted them
// (BuildGhostFits gathers every thread's into the system's, in the ghosts'
// order).
struct SplitPool {
  int splitCount;
  GhostFitPiece splits[kMaxFitSplits];
};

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
  if (miss <= kRestrictP99Px && PieceMisses().count >= kMinSplitRays) {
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

// Searches piece p's floors at `event` (the other piece laid out as in
// *layout), as FitRestricting describes; `open` is the uncut piece's.
Cut ChooseFloor(const Route& r, FitJob* job, const GhostFitSystem& system, GhostFitChannel* ch,
                int rims, int p, int event, const Cut& open, Cut* layout, const bool* grazing) {
  Cut cuts[kFloorCount];
  double best = open.miss;
  int chosen = -2;
  for (int k = 0; k < kFloorCount && chosen == -2; ++k) {
    layout[p] = {event, k, 0.0, 0.0, 0};
    LayOutRims(r, rims, layout, grazing, event, ch);
    cuts[k] = FitCut(job, system, ch, p, event, k);
    best = std::min(best, cuts[k].miss);
    chosen = cuts[k].miss <= kRestrictP99Px && cuts[k].guard <= kWildGuardPx ? k : -2;
  }
  if (chosen == -2) {
    chosen = open.miss <= 1.2 * best ? -1 : kFloorCount - 1;
    for (int k = 0; chosen >= 0 && k < kFloorCount; ++k) {
      if (cuts[k].miss <= 1.2 * best) {
        chosen = k;
        break;
      }
    }
  }
  // A choice still wild on the guard's rays gives way to the least floor
  // that is not.
  const double wild = chosen < 0 ? open.guard : cuts[chosen].guard;
  for (int k = 0; wild > kWildGuardPx && k < kFloorCount; ++k) {
    if (cuts[k].guard <= kWildGuardPx) {
      chosen = k;
      break;
    }
  }
  layout[p] = open;
  return chosen < 0 ? open : cuts[chosen];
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

// Two quantities may cut a piece back: the Snell radicand at the face
// nearest total reflection, and, where that cut still leaves the fit wildly
// off the guard's rays, the landing ray's cos^2 with the axis (a ray can run
// out almost sideways from a steep rear face well short of total reflection,
// as in a wide angle's rear group, and land ever further off); the piece
// takes the better cut.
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
  }
  if (holds[0] && holds[1]) {
    DropWild(system, ch, pool);
    return;
  }
  // A piece the plain fit misses is fitted grazing total reflection at the
  // face nearest it (see GhostFitPiece) over all its rays, and kept so where
  // that holds; only where it misses too is the piece cut back, plainly.
  for (int p = 0; p < kMaxFitPieces; ++p) {
    grazing[p] = !holds[p] && face >= 0;
  }
  LayOutRims(r, rims, layout, grazing, face, ch);
  for (int p = 0; p < kMaxFitPieces; ++p) {
    if (!grazing[p]) continue;
    job->grazingEvent = face;
    const Cut grazed = FitCut(job, system, ch, p, -1, -1);
    job->grazingEvent = -1;
    grazing[p] = grazed.miss <= kRestrictP99Px && grazed.guard <= kWildGuardPx;
    holds[p] = grazing[p];
    open[p] = grazing[p] ? grazed : open[p];
    layout[p] = open[p];
  }
  for (int p = 0; p < kMaxFitPieces; ++p) {
    if (holds[p]) continue;
    Cut cut = face >= 0 ? ChooseFloor(r, job, system, ch, rims, p, face, open[p], layout, grazing) : open[p];
    if (cut.guard > kWildGuardPx) {
      cut = Better(cut, ChooseFloor(r, job, system, ch, rims, p, r.events, open[p], layout, grazing));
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
    FitPieceCut(job, system, ch, p, layout[p].event, layout[p].floor);
  }
  DropWild(system, ch, pool);
  for (int p = 0; p < kMaxFitPieces; ++p) {
    ch->split[p] = ch->outerPiece[p] >= 0;
    ch->restricted[p] = layout[p].floor >= 0 && !ch->split[p];
  }
}

// Scales the samples from `from` on (see Sample).
void ScaleSamples(const GhostFitSystem& system, double scale, int from = 0) {
  for (int n = from; n < FitScratch().count; ++n) {
    Sample& s = FitScratch().samples[n];
    s.x /= scale;
    s.y /= scale;
    s.t /= system.maxTan;
  }
}

// Traces the held-out rays, at the end of the checked range, as the fit's
// rays are traced at each sampled angle, and scales them as those are.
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

// The reflectance table of the face `surface` met from medium n1 into n2
// (see ReflectanceTable): s = cos t gives sin^2 i = (1 - s^2) / eta^2.
void FillReflectance(const Lens& lens, double n1, double n2, double wavelengthNm,
                     ReflectanceTable* table) {
  const double eta = n1 / n2;
  table->eta2 = eta * eta;
  for (int k = 0; k < kReflectanceSamples; ++k) {
    const double c = static_cast<double>(k) / (kReflectanceSamples - 1);
    const double sin2 = std::min(1.0, (1.0 - c * c) / table->eta2);
    table->r[k] = static_cast<float>(
        SurfaceReflectanceAt(n1, n2, lens.coating, wavelengthNm, std::sqrt(1.0 - sin2)));
  }
}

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

// The inner fits (see GhostFitChannel::hasInner): rays traced afresh at the
// angles up to piece 0's reach, over the entrance points whose stop
// crossings stay within kInnerRoom times the inner reach (found first among
// the full fits' rays, on `grids`), scaled to their own box and fitted as
// piece 0 is (the same rims, the restricting edge fitted as no edge), then
// dropped again. Kept where it lands those rays at least as closely as the
// full fits do (their p99). A restricted channel has none: its full fits cut
// its domain back, and its inner rays graze as its cut ones do.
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

void FitChannel(const Lens& lens, const GhostFitSystem& system, int first, int second,
                int channel, GhostFitChannel* ch, SplitPool* pool) {
  *ch = {};
  for (int& outer : ch->outerPiece) {
    outer = -1;
  }
  const double nm = kChannelWavelengthNm[channel];
  FillReflectance(lens, IndexAfterSurface(lens, second - 1, nm), IndexAfterSurface(lens, second, nm),
                  nm, &ch->reflection[0]);
  FillReflectance(lens, IndexAfterSurface(lens, first, nm), IndexAfterSurface(lens, first - 1, nm),
                  nm, &ch->reflection[1]);
  Route r{lens, {first, second, kChannelWavelengthNm[channel], system.imageDistance},
          system.stop, 0, {}, {}, 0};
  FindParaxial(&r);
  ch->crossingCount = r.crossings;
  for (int k = 0; k < r.crossings; ++k) {
    ch->paraxialStop[k][0] = r.paraxial[k][0];
    ch->paraxialStop[k][1] = r.paraxial[k][1];
  }
  // A ghost the grids leave short of rays is sampled again, each angle's
  // grid narrowed to where its rays pass.
  Box grids[kFitSlopeSamples];
  bool narrowed = false;
  for (const bool narrow : {false, true}) {
    FitScratch().count = 0;
    narrowed = narrow;
    for (int j = 0; j < kFitSlopeSamples; ++j) {
      SampleSlope(r, system, kMaxDegrees * j / (kFitSlopeSamples - 1), narrow, kFullSampling,
                  &ch->domain[j], &grids[j]);
    }
    if (FitScratch().count >= kFewRays) {
      break;
    }
  }
  if (FitScratch().count < 4 * kMaxFitTerms || r.events == 0) {
    return;
  }
  double scale = 0.0;
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    scale = std::max(scale, std::max(std::fabs(s.x), std::fabs(s.y)));
  }
  ch->scale = scale;
  ScaleSamples(system, scale, 0);
  FitJob job{ch, {}, 0.0, 0.0, -1, 0.0, kCheckDegrees, false, false, -1};
  SampleGuard(r, system, *ch);
  ChooseRims(r, ch, &job);
  HoldOut(r, system, narrowed, scale);
  FitRestricting(r, &job, system, ch, pool);
  if (!ch->restricted[0]) {
    FitInner(r, system, job, grids, ch);
  }
  ch->fitted = true;
}

// The chief ray's landing, odd in t: c0 t + c1 t^3 + c2 t^5 + c3 t^7, fitted
// to chief rays found by the secant method at 16 angles up to 36 degrees.
void FitLight(const Lens& lens, double imageDistance, int channel, double* c) {
  static Normal normal;
  normal = {};
  normal.n = normal.plain = 4;
  normal.outs = 1;
  const TraceRoute route = {-1, -1, kChannelWavelengthNm[channel], imageDistance};
  const TraceClips none = {false, 1.0, nullptr, 0.0};
  TraceResult result;
  const double maxTan = std::tan(kMaxDegrees * kDegree);
  for (int j = 1; j <= 16; ++j) {
    const double t = std::tan(kMaxDegrees * kDegree * j / 16.0);
    double y = 0.0;
    if (!FindChiefRay(lens, kChannelWavelengthNm[channel], t, &y) ||
        TraceRay3d(lens, route, none, 0.0, y, t, &result) != TraceFate::Landed) {
      continue;
    }
    const double u = t / maxTan;
    const double values[4] = {u, u * u * u, u * u * u * u * u, u * u * u * u * u * u * u};
    Accumulate(&normal, values, &result.landingY);
  }
  FitPolynomial out;
  FitPolynomial* outs[1] = {&out};
  Solve(&normal, outs);
  for (int k = 0; k < 4; ++k) {
    c[k] = out.coefficients[k];
  }
}

// --- The ghosts' channels over threads ----------------------------------------
//
// Each channel of each ghost is fitted on its own, from its own rays: the
// threads take them in turn from one counter, each with its own scratch, and
// write only their channel. The split parts, which a single thread numbers in
// the order it fits them, are gathered afterwards in the ghosts' order, so
// that the fits do not depend on how many threads made them or which took what.
// Channels that trace the same rays (SameRays) are fitted once.

// A fit's split pools, one a slot, and the slot that fitted each channel.
struct ChannelSlots {
  SplitPool pools[kMaxFitThreads];
  int slot[kMaxFitGhosts * kLensChannels];
};

struct FitWork {
  const Lens* lens;
  GhostFitSystem* system;
  ChannelSlots* slots;
  int channels;                 // ghosts times kLensChannels
  int fittedAs[kLensChannels];  // the channel whose fits each channel's are (SameRays)
  std::atomic<int> next;        // the next channel to take
};

// Whether channel `c`'s rays are channel `other`'s: a channel enters its
// fits only through its wavelength, in the glasses' indices and in a thin
// film's phase; with every index the same at both wavelengths (a lens table
// gives no dispersion) and no film, both trace the same rays and fit the same.
bool SameRays(const Lens& lens, int c, int other) {
  if (lens.coating.kind != CoatingKind::None) {
    return false;
  }
  for (int s = 0; s < lens.count; ++s) {
    if (IndexAfterSurface(lens, s, kChannelWavelengthNm[c]) !=
        IndexAfterSurface(lens, s, kChannelWavelengthNm[other])) {
      return false;
    }
  }
  return true;
}

// One thread's share: channels taken in increasing order until none is left,
// each fitted with slot `slot`'s scratch and split pool.
void FitChannels(FitWork* work, int slot) {
  FitSlot() = slot;
  SplitPool& pool = work->slots->pools[slot];
  pool.splitCount = 0;
  for (int item = work->next.fetch_add(1); item < work->channels; item = work->next.fetch_add(1)) {
    GhostFit& ghost = work->system->ghosts[item / kLensChannels];
    const int c = item % kLensChannels;
    if (work->fittedAs[c] == c) {
      FitChannel(*work->lens, *work->system, ghost.first, ghost.second, c, &ghost.channels[c],
                 &pool);
      work->slots->slot[item] = slot;
    }
  }
}

// The channels fitted as another one (SameRays) take its fits, split parts
// included (GatherSplits then numbers them as their own).
void CopySameChannels(const FitWork& work, ChannelSlots* slots, GhostFitSystem* system) {
  for (int item = 0; item < work.channels; ++item) {
    const int c = item % kLensChannels, as = work.fittedAs[c];
    if (as != c) {
      GhostFit& ghost = system->ghosts[item / kLensChannels];
      ghost.channels[c] = ghost.channels[as];
      slots->slot[item] = slots->slot[item - c + as];
    }
  }
}

// The split parts of every channel into the system's, in the ghosts' and
// channels' order, each channel's renumbered. A part past kMaxFitSplits is
// dropped, as a single thread drops it: its piece stays cut back.
void GatherSplits(const ChannelSlots& slots, int channels, GhostFitSystem* system) {
  system->splitCount = 0;
  for (int item = 0; item < channels; ++item) {
    GhostFitChannel& ch = system->ghosts[item / kLensChannels].channels[item % kLensChannels];
    const SplitPool& pool = slots.pools[slots.slot[item]];
    for (int p = 0; p < kMaxFitPieces; ++p) {
      int& outer = ch.outerPiece[p];
      if (outer >= 0) {
        const bool room = system->splitCount < kMaxFitSplits;
        if (room) {
          system->splits[system->splitCount] = pool.splits[outer];
        }
        outer = room ? system->splitCount++ : -1;
      }
      const bool split = outer >= 0;
      ch.restricted[p] = ch.restricted[p] || (ch.split[p] && !split);
      ch.split[p] = split;
    }
  }
}

// Fits every ghost's channels (the ghosts' surfaces set) on `threads` threads,
// this one among them (0: as many as the machine has cores, at most
// kMaxFitThreads); a thread that cannot be started leaves its share to the others.
void FitAllChannels(const Lens& lens, GhostFitSystem* system, int threads) {
  const int machine = static_cast<int>(std::thread::hardware_concurrency());
  const int wanted = std::clamp(threads > 0 ? threads : machine, 1, kMaxFitThreads);
  static ChannelSlots slots;  // large: kept off the stack
  FitWork work{&lens, system, &slots, system->count * kLensChannels, {}, {0}};
  for (int c = 0; c < kLensChannels; ++c) {
    work.fittedAs[c] = c;
    for (int other = c - 1; other >= 0; --other) {
      work.fittedAs[c] = SameRays(lens, c, other) ? work.fittedAs[other] : work.fittedAs[c];
    }
  }
  std::thread helpers[kMaxFitThreads];
  int started = 0;
  for (int slot = 1; slot < wanted; ++slot) {
    try {
      helpers[started] = std::thread(FitChannels, &work, slot);
      ++started;
    } catch (const std::system_error&) {
      break;
    }
  }
  FitChannels(&work, 0);
  for (int k = 0; k < started; ++k) {
    helpers[k].join();
  }
  CopySameChannels(work, &slots, system);
  GatherSplits(slots, work.channels, system);
}

}  // namespace

bool BuildGhostFits(const Lens& lens, GhostFitSystem* system, int threads) {
  static std::mutex fitting;  // one lens at a time: the scratch slots are shared
  const std::lock_guard<std::mutex> one(fitting);
  const auto start = std::chrono::steady_clock::now();
  const int stop = StopIndex(lens);
  const LensFocus green = FocusOf(lens, kChannelWavelengthNm[1]);
  system->count = 0;
  system->splitCount = 0;
  if (stop < 0 || !green.focuses) {
    return false;
  }
  for (int c = 0; c < kLensChannels; ++c) {
    const LensFocus focus = FocusOf(lens, kChannelWavelengthNm[c]);
    if (!focus.focuses) {
      return false;
    }
    system->efl[c] = focus.efl;
  }
  system->imageDistance = green.bfd;
  system->stop = stop;
  system->fullStopRadius = lens.surfaces[stop].diameter / 2.0;
  system->fullFNumber = FullApertureFNumber(lens);
  system->pupilRadius = green.efl / (2.0 * system->fullFNumber);
  system->frontRadius = lens.surfaces[0].diameter / 2.0;
  system->innerReach = kInnerShare * system->fullStopRadius;
  system->maxTan = std::tan(kMaxDegrees * kDegree);
  system->fadeTan = std::tan(kFadeDegrees * kDegree);
  system->handOverTan[0] = std::tan(kSplitDegrees * kDegree);
  system->handOverTan[1] = std::tan((kSplitDegrees + kHandOverDegrees) * kDegree);
  for (int c = 0; c < kLensChannels; ++c) {
    FitLight(lens, system->imageDistance, c, system->lightCoefficients[c]);
  }
  for (int second = 1; second < lens.count; ++second) {
    for (int first = 0; first < second; ++first) {
      if (first == stop || second == stop) {
        continue;
      }
      GhostFit& ghost = system->ghosts[system->count++];
      ghost.first = first;
      ghost.second = second;
    }
  }
  FitAllChannels(lens, system, threads);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  system->fitSeconds = took.count();
  return true;
}

double LightImageHeight(const GhostFitSystem& system, int channel, double t) {
  const double u = t / system.maxTan, u2 = u * u;
  const double* c = system.lightCoefficients[channel];
  return u * (c[0] + u2 * (c[1] + u2 * (c[2] + u2 * c[3])));
}
