// What the files that make the ghosts' fits (optics/ghost_fit*.cpp) share:
// the fitting's constants, the traced rays and the threads' scratch they
// are kept in, the normal equations, a fit's job, and the functions one
// file calls in another. optics/ghost_fit.h is the interface; nothing
// else includes this.
#pragma once

#include <cmath>

#include "optics/ghost_fit.h"
#include "optics/trace3d.h"

namespace ghost_fitting {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kMaxDegrees = 36.0;
constexpr double kSplitDegrees = 20.0;  // piece 0 up to here, piece 1 beyond
constexpr double kOverlapDegrees = 2.0;  // each piece's rays reach this far into the other
constexpr double kCheckDegrees = 20.0;   // accuracy is reported up to here
constexpr double kWideOverlapDegrees = 4.0;  // piece 0's, where the held-out rays call for it (FitRange)
constexpr double kFitMargin = 1.08;
constexpr double kInnerRoom = 1.25;       // the inner fits' rays reach this far past the inner reach
constexpr int kGridX = 12, kGridY = 16;
constexpr double kNarrowShare = 0.5;  // the kept rays' box under this share of the grid's ...
constexpr int kThinShare = 8;  // ... and fewer rays kept than the grid's over this: narrow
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
  // Where it leaves its second reflection: the point's x, y and the direction's
  // x, y (see TraceResult); the tail faces' share and least Snell radicand.
  double turn[4];
  double tailPassed, tailMargin;
  double exitCos2;  // the landing ray's cos^2 with the axis
  bool beyond;   // further over a rim than kFitMargin: taken by a quotient's landing alone
                 // (see SampleBeyond)
};

struct Scratch {
  Sample samples[kMaxSamples];
  int count;
};

// The fitting threads' scratch: each thread fitting ghosts (at most
// kMaxFitThreads of them, one lens fitted at a time) has a slot of each
// piece of scratch, its own; the thread that calls BuildGhostFits has slot 0.
int& FitSlot();

template <typename T>
T& OwnSlot(T (&slots)[kMaxFitThreads]) {
  return slots[FitSlot()];
}

// The traced samples of the ghost being fitted on this thread: emptied at the
// start of each ghost's fit, so nothing to reset; some megabytes a thread,
// kept off the stack.
Scratch& FitScratch();

struct Route {
  const Lens& lens;
  TraceRoute route;
  int stop;
  int events;
  int eventSurface[kMaxTraceEvents];
  double paraxial[kMaxFitCrossings][2];
  int crossings;
  int tailEvents;  // the meetings after the second reflection, when a tail may follow them (else 0)
};

// Paraxial d(stop y)/dy and d(stop y)/dt from two near-axis rays.
void FindParaxial(Route* r);

struct Box {
  double xMax, yLow, yHigh;
};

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
                 double stopLimit = HUGE_VAL, double rimReach = kFitMargin);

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
                 const Sampling& sampling, FitDomainSample* domain, Box* used);

constexpr int kMaxOutputs = 1 + kMaxFitCrossings + kMaxFitRims + 1;
constexpr int kMaxUnknowns = 2 * kMaxFitTerms;

struct Normal {
  int n;      // unknowns: the monomials, then (a grazing fit) s times the root's monomials
  int plain;  // of them, the monomials
  int outs;   // right-hand sides
  double g[kMaxUnknowns][kMaxUnknowns];
  double rhs[kMaxOutputs][kMaxUnknowns];
};

// The values at ray s of the monomials of a parity (see FitMonomial) up to
// `degree`, into values[0..FitTermCount(oddX, oddTotal, degree)).
void MonomialValues(bool oddX, bool oddTotal, int degree, const Sample& s, double* values);

// The values of a fit's unknowns at a sample (see Normal): the monomials of
// the parity up to `degree`, then, where rootDegree >= 0, s times those up to
// rootDegree. Returns their number.
int UnknownValues(bool oddX, bool oddTotal, int degree, int rootDegree, const Sample& s,
                  double* values);

// Adds one ray to the normal equations: its unknowns' values (normal->n of
// them) and its outputs (normal->outs).
void Accumulate(Normal* normal, const double* values, const double* outputs);

// Solves G c = rhs for every output by Cholesky's G = L L^T, with a ridge
// of 1e-12 of the mean diagonal so that a monomial the rays cannot tell from
// the others gets a small coefficient, not a huge one. The monomials'
// coefficients go to outputs[o], those of the root's (if any) to roots[o].
void Solve(Normal* normal, FitPolynomial* const* outputs, FitPolynomial* const* roots = nullptr);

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
  bool quotient;              // the landing is fitted as a quotient (see FitQuotientLanding)
};

// The restricting edge clips a little inside the rays fitted, so that a
// mesh's cells fading out across it still lie where the fits hold.
constexpr double kRestrictEdgeRoom = 0.06;

// Whether ray s is one of the job's: sampled for its fits (the inner or the
// full ones, not those beyond) and in its range of t.
bool InRange(const FitJob& job, const Sample& s);

// Whether the job's landing, stop and shading fits take ray s: in range and,
// where the job is cut back, on its side of the floor (the cut-away side,
// with the edge's room, for the outer part).
bool Takes(const FitJob& job, const Sample& s);

// A rim's fitted value at a ray: rho^2, or for the restricting edge
// (1 - m) / (1 - edge), which passes 1 where the radicand m falls to the edge.
double RimValue(const FitJob& job, int r, const Sample& s);

// Solves the rims' normal equations (built at kMaxClipFitDegree) into
// *piece, each rim at kClipFitDegree, or at kMaxClipFitDegree where that
// misses the rays near its edge by more than kRimEdgeMiss (the edge then lies a
// share of a mesh cell off, and the drawn support and flux with it: the
// double-Gauss's 9-8 at f/16 and 20 degrees was 13-17 % too bright), and
// sets their rimDegree. A piece cut back keeps kClipFitDegree: its floor is
// chosen on the guard's rays with its rims as fitted, and a restricting edge
// of degree 6 swings further past the rays it keeps (the wide angle's 7-2
// then misses the guard's rays by over 20 px and is left out).
void SolveRims(const FitJob& job, Normal* clip, GhostFitPiece* piece);

// Builds this thread's PieceNormals for the job's rays, the odd fits' up to
// `degree`; a grazing job's (grazingEvent >= 0) with the root terms, its
// rays' roots (Sample::root) already found.
void AccumulatePiece(const FitJob& job, int degree);

// Solves this thread's PieceNormals into *piece, the odd fits at `degree`:
// a plain job's built up to at least `degree`, a grazing one's at `degree`.
void SolvePiece(const FitJob& job, int degree, GhostFitPiece* piece);

// A fit's value from its first n monomials' values at a point.
double Evaluate(const FitPolynomial& p, const double* values, int n);

// A grazing job's piece at `degree` (see GhostFitPiece): its radicand first,
// then the fits as AccumulatePiece and SolvePiece make them, the landing and
// ln T with their root terms.
void FitGrazingPiece(const FitJob& job, int degree, GhostFitPiece* piece);

// A grazing piece's root terms of the landing at a point, s Q_X and s Q_Y,
// its odd and even monomials' values given (those of degree - 2 lead them).
void AddRootLanding(const GhostFitPiece& piece, const Sample& at, const double* vo,
                    const double* ve, double* x, double* y);

// A quotient job's landing (see GhostFitPiece::quotient), refitted into
// *piece at `degree` over the rays the job takes and those beyond (see
// SampleBeyond) in its range of t, its other fits left as they are. Each coordinate q = P / D is fitted linearly, P - q (D - 1) = q
// (Levy 1959, "Complex-curve fitting"), then once more with each ray's
// equation divided by the first fit's D at it, so that what is least is
// the miss P / D - q itself, nearly (Sanathanan and Koerner 1963). The
// stop crossings, which climb with the landing, are refitted over D_Y.
void FitQuotientLanding(const FitJob& job, int degree, GhostFitPiece* piece);

// Traces the rays a quotient's fits take besides the others (Sample::beyond):
// at each sampled angle, over its domain's box widened, those that come
// further than kFitMargin over a rim or the full stop, but within
// kBeyondReach. A quotient's denominator may otherwise fall to 0 just past
// the rays it was fitted to, where a mesh still lays its edge cells.
// Only the angles piece p's rays may reach are traced.
void SampleBeyond(const Route& r, const GhostFitSystem& system, const GhostFitChannel& ch, int p);

// What a piece's stop crossings' fits are divided by at a ray (its values
// vq as PieceLanding's): a quotient piece's D_Y, else 1.
double StopDenominator(const GhostFitPiece& piece, const double* vq);

// A piece's landing at a ray, its odd and even monomials' values given (at
// the piece's degree) and, for a quotient piece, those even in x and even
// overall up to kQuotientDegree (else unread): P, with a grazing piece's
// root terms, over a quotient piece's denominators; or, for a piece of a
// tailed channel `ch`, its fitted turn traced through the tail.
void PieceLanding(const GhostFitChannel& ch, const GhostFitPiece& piece, const Sample& at,
                  const double* vo, const double* ve, const double* vq, double* x, double* y);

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
             bool heldOut, Misses* misses, double rescale = 1.0);

// The q quantile of values[0..count), which it reorders; 0 when there are
// none.
double Quantile(double* values, int count, double q);

// The misses of the piece being measured: scratch, refilled by each Measure
// before it is read, so nothing to reset; kept off the stack.
Misses& PieceMisses();

// Picks the rims that can clip: those the passing rays come near.
void ChooseRims(const Route& r, GhostFitChannel* ch, FitJob* job);

// Traces the channel's guard rays (scaled as the fit's samples are).
void SampleGuard(const Route& r, const GhostFitSystem& system, const GhostFitChannel& ch);

// The worst over the guard's angles in `piece`'s range of the p99 landing
// miss (px at the demo's scale) over the rays it draws there: a fit may hold
// at most angles and swing at one. 0 when it draws none.
double GuardMiss(const GhostFitChannel& ch, const GhostFitPiece& piece, const GhostFitSystem& system);

// The guard's angles in `piece`'s range (degrees), from the lowest, up to
// the one before the first where that p99 exceeds `bar` px; kMaxDegrees
// where none does. 0 where it draws no ray or the first already does.
double GuardReach(const GhostFitChannel& ch, const GhostFitPiece& piece, const GhostFitSystem& system,
                  double bar);

// The guard's angles are this far apart (degrees).
constexpr double kGuardStepDegrees = kMaxDegrees / (kFitSlopeSamples - 1);

// The p99 landing miss of *piece on the held-out rays it takes.
double HeldOutMiss(const FitJob& job, const GhostFitPiece& piece, const GhostFitSystem& system);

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
                GhostFitPiece* into);

// The split parts one thread has fitted, numbered in the order it fitted them
// (BuildGhostFits gathers every thread's into the system's, in the ghosts'
// order).
struct SplitPool {
  int splitCount;
  GhostFitPiece splits[kMaxFitSplits];
};

// Two quantities may cut a piece back: the Snell radicand at the face
// nearest total reflection, and, where that cut still leaves the fit wildly
// off the guard's rays, the landing ray's cos^2 with the axis (a ray can run
// out almost sideways from a steep rear face well short of total reflection,
// as in a wide angle's rear group, and land ever further off); the piece
// takes the better cut.
void FitRestricting(const Route& r, FitJob* job, const GhostFitSystem& system,
                    GhostFitChannel* ch, SplitPool* pool);

// Scales the samples from `from` on (see Sample).
void ScaleSamples(const GhostFitSystem& system, double scale, int from = 0);

// Traces the held-out rays, at the end of the checked range, as the fit's
// rays are traced at each sampled angle, and scales them as those are.
void HoldOut(const Route& r, const GhostFitSystem& system, bool narrow, double scale);

// The inner fits (see GhostFitChannel::hasInner): rays traced afresh at the
// angles up to piece 0's reach, over the entrance points whose stop
// crossings stay within kInnerRoom times the inner reach (found first among
// the full fits' rays, on `grids`), scaled to their own box and fitted as
// piece 0 is (the same rims, the restricting edge fitted as no edge), then
// dropped again. Kept where it lands those rays at least as closely as the
// full fits do (their p99). A restricted channel has none: its full fits cut
// its domain back, and its inner rays graze as its cut ones do; nor has a
// tailed one (see GhostFitChannel::tailed).
void FitInner(const Route& r, const GhostFitSystem& system, FitJob job, const Box* grids,
              GhostFitChannel* ch);

// Fits channel `channel` of the ghost reflecting at `second`, then at
// `first`, into *ch, its split parts into *pool; ch->fitted stays false
// where too few rays pass.
void FitChannel(const Lens& lens, const GhostFitSystem& system, int first, int second,
                int channel, GhostFitChannel* ch, SplitPool* pool);

// Fits every ghost's channels (the ghosts' surfaces set) on `threads` threads,
// this one among them (0: as many as the machine has cores, at most
// kMaxFitThreads); a thread that cannot be started leaves its share to the others.
void FitAllChannels(const Lens& lens, GhostFitSystem* system, int threads);

}  // namespace ghost_fitting
