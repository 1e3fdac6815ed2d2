// Polynomial ghosts (after Hullin, Hanika and Heidrich 2012, "Polynomial
// Optics"): per ghost and colour channel, least-squares fits in the monomials
// of (x, y, t) - the entrance point on the plane of the first vertex and the
// light's tan theta - to rays traced exactly by optics/trace3d.h, made when a
// lens is read. Per frame t is fixed: a fit collapses to polynomials in (x, y)
// (CollapseGhost), which the mesh evaluates at its vertices (EvaluateGhost).
//
// What is fitted, per ghost and channel, all in the meridional frame:
//   the landing (X, Y) on the image plane, mm;
//   each stop crossing's point (x, y), mm;
//   at each meeting whose rim can clip, rho^2 = (x^2 + y^2) / (clear semi-diameter)^2;
//   at each of the two reflecting faces, the squared cosine of the angle of incidence;
//   the transmission of the path's other faces (1 - R at each), as its logarithm: a sum
//   over the faces, smooth, and positive once exponentiated.
// The two reflectances are not fitted: they are looked up at each point from its
// fitted angles (ReflectanceTable), so that a face's climb to total reflection,
// with its kink at the critical angle, is as sharp as the trace has it.
// The plane of the light and the axis is a mirror plane: (x, y, t) -> (-x, y, t)
// mirrors every point in x, and (x, y, t) -> (-x, -y, -t) is the half turn. So
// Y and the stop's y are even in x and odd overall, X and the stop's x odd in
// x and odd overall, rho^2, the cosines and T even in x and even overall; only the
// monomials of that parity are fitted.
#pragma once

#include <cmath>

#include "optics/lens.h"
#include "optics/paraxial.h"
#include "optics/trace3d.h"

constexpr int kMaxFitGhosts = (kMaxLensSurfaces - 1) * (kMaxLensSurfaces - 2) / 2;  // 465
constexpr int kMaxFitCrossings = 3;  // stop crossings a ghost's path makes at most
constexpr int kMaxFitRims = 12;      // meetings whose rim can clip, fitted per ghost
constexpr int kMaxFitDegree = 7;
constexpr int kMaxFitTerms = 40;       // monomials of (x, y, t) of one parity up to degree 7
constexpr int kMaxCollapsedTerms = 20;  // monomials of (x, y) of one x parity up to degree 7
constexpr int kFitSlopeSamples = 20;   // the light's angles the fit's rays are traced at
constexpr int kMaxFitPieces = 2;       // ranges of t fitted separately
constexpr int kMaxFitSplits = 96;      // split parts over all ghosts, channels and pieces
constexpr int kMaxFitThreads = 8;      // threads fitting a lens's ghosts at once
constexpr int kMaxTailFaces = 6;       // faces after the second reflection a tail follows exactly

// One fitted quantity: the coefficients of its parity's monomials (see
// FitMonomial) in the scaled variables x / scale, y / scale, t / tMax.
struct FitPolynomial {
  double coefficients[kMaxFitTerms];
};

constexpr int kClipFitDegree = 4;          // rho^2: even, smooth, and needed less exactly ...
constexpr int kMaxClipFitDegree = 6;       // ... but where 4 puts a rim's edge off (rimDegree)
constexpr int kTransmissionFitDegree = 6;  // T: even; the Fresnel factors steepen near the edge

// One range of t with its own fits.
struct GhostFitPiece {
  double tLow, tHigh;  // tan theta
  double tFade;        // from here to tHigh a split part fades out (its fits are wild past
                       // tHigh, see GhostFitChannel::outerPiece); tHigh for every other piece
  int degree;          // total degree of the odd fits: 5, or 7 where 5 is not enough
  FitPolynomial landingX, landingY;
  FitPolynomial stopX[kMaxFitCrossings], stopY[kMaxFitCrossings];
  FitPolynomial rim[kMaxFitRims];
  int rimDegree[kMaxFitRims];  // each rim's: kClipFitDegree, or kMaxClipFitDegree where that
                               // misses the rays near its edge (see SolveRims)
  FitPolynomial transmission;  // ln of the product of (1 - R) over the faces that do not reflect
  FitPolynomial incidence[2];  // cos^2 of the angle of incidence at the two reflections
  // A grazing piece: its rays leave one face (the channel's tirSurface) ever
  // nearer total reflection. There the refracted cosine is s = sqrt(m), m the
  // Snell radicand, a smooth function of (x, y, t); everything after that
  // face is smooth in (x, y, t) and s together, so a quantity q is written
  // q = P + s Q (P and Q even and odd in s's powers: any smooth function of
  // s splits so, s^2 = m being smooth), P and Q polynomials of q's parity.
  // The landing takes that form, and ln T less ln s (the face's own (1 - R)
  // falls as s): T = s exp(P + s Q). Where m < 0 the ray is totally
  // reflected; the rim tirRim there is 1 - m, the edge of the light.
  bool grazing;
  FitPolynomial radicand;      // m at that face: even in x, even overall, at `degree`
  FitPolynomial rootX, rootY;  // the landing's Q, at degree - 2
  FitPolynomial rootT;         // ln T's Q, at kTransmissionFitDegree - 2
  // A tailed channel's piece (see GhostFitChannel::tailed): landingX and
  // landingY hold the point where the ray leaves its second reflection, and
  // these the reflected unit direction's x and y there (odd and even in x, as
  // the point's); the faces after it are traced exactly (TraceTail), and T
  // is the share of the faces before them.
  FitPolynomial turnX, turnY;
  // A quotient piece: its landing is X = P_X / D_X, Y = P_Y / D_Y, each D
  // even in x and even overall, at kQuotientDegree, its constant 1. Where
  // the rays run out towards the rims of steep rear faces, the landing
  // climbs towards a pole just past the domain, where D falls to 0: a
  // polynomial of degree 7 misses by pixels what P / D follows closely.
  // The stop crossings, which climb with it, are over D_Y too; its rims are
  // fitted over rays past them (see SampleBeyond).
  bool quotient;
  FitPolynomial denominatorX, denominatorY;
};

constexpr int kQuotientDegree = 4;
// A quotient's denominator is taken as at least this: it comes near 0 only
// at the domain's edge, and past its 0, where no cell is lit, it is held off.
constexpr double kQuotientLeastDenominator = 1e-3;

// A grazing fit's root s is taken as at least this in T = s exp(P + s Q) and
// in the landing's Jacobian, whose root term goes as 1 / s: T falls as s
// towards total reflection, and ln s has no floor.
constexpr double kGrazingLeastRoot = 1e-3;

// A reflecting face's reflectance (the mean of s and p, its coating included)
// against s = sqrt(1 - eta^2 sin^2 i), the refracted cosine (0 at and past
// the critical angle), i the angle of incidence and eta = n1 / n2 from the
// side the light comes from: in s the climb to total reflection is about
// linear, so that a table read linearly follows it.
constexpr int kReflectanceSamples = 65;
struct ReflectanceTable {
  double eta2;  // (n1 / n2)^2
  float r[kReflectanceSamples];  // at s = k / (kReflectanceSamples - 1)
};

// Where the fit's rays were found at each sampled t: the box of entrance
// points that pass the full stop at every crossing and every rim (x is
// symmetric: -xMax..xMax). Empty (xMax 0) where none passes.
struct FitDomainSample {
  double t;
  double xMax, yLow, yHigh;
};

// How well a channel's fit matches its traced rays over 0..20 degrees, at
// the rays that pass the full stop and every rim.
struct FitAccuracy {
  double landingMedianPx, landingP99Px;  // at f_px / EFL_green px per mm (724.26 / EFL)
  double stopP99Share;                   // of the full stop's radius
  int rays;
  double guardP99Px;    // landing p99 (px) over the guard's rays (traced between the fit's own,
                        // see GhostFitChannel::dropped) at the worst angle of 0..20 degrees, part 0
  double guardWorstPx;  // the same over every piece and part, before any was dropped
};

struct GhostFitChannel {
  bool fitted;        // false: no ray of this ghost passes anywhere (never drawn)
  // Per range of angles (0: 0..20 degrees, 1: 20..36; see GhostFitRange):
  bool restricted[kMaxFitPieces];  // the domain was cut back (grazing rays or total reflection
                                   // near its edge) and the rays cut away are not drawn
  bool split[kMaxFitPieces];       // the domain was cut in two: the rays cut away are fitted
                                   // and drawn as a part of their own (see GhostPartCount)
  double scale;       // mm: x and y enter the fits as x / scale, y / scale
  int crossingCount;  // stop crossings on the path (0..kMaxFitCrossings)
  int rimCount;
  int rimSurface[kMaxFitRims];  // the surface of each fitted rim
  int tirRim;                   // -1, or the rim that is no rim but the edge of a restricted
                                // domain: (1 - m) / (1 - tirFloor), m the Snell radicand at the
                                // face nearest total reflection, or the landing ray's cos^2 with
                                // the axis (tirSurface then the surface count), > 1 where
                                // m < tirFloor
  int tirSurface;
  double tirFloor;
  double paraxialStop[kMaxFitCrossings][2];  // d(stop y)/dy and d(stop y)/dt near the axis
  ReflectanceTable reflection[2];            // the faces reflecting first and second
  int pieceCount;
  bool cutBack[kMaxFitPieces];    // piece k's domain is cut at the restricting edge (tirRim)
  bool dropped[kMaxFitPieces];    // the piece's fits miss held-out rays (traced between the fit's
                                  // own) by over 20 px p99 at some angle, however cut back: not drawn
  int outerPiece[kMaxFitPieces];  // -1, or the split part's fits (GhostFitSystem::splits) of
                                  // the rays piece k's restriction cuts away
  GhostFitPiece pieces[kMaxFitPieces];
  FitDomainSample domain[kFitSlopeSamples];
  FitAccuracy accuracy;
  // The fits for a small opening (see GhostFitSystem::innerReach), up to 20
  // degrees: the same quantities, fitted over the rays that cross the stop
  // within the inner reach only. The full fits hold the stop point to a share
  // of the full stop and the landing to a share of the full ghost; a ghost at
  // f/16 is a small patch of their domain, and those shares come to a large
  // share of it (a near-focused ghost's landing is off by a twentieth of its
  // size). False where too few rays reach, or their fit holds no better than
  // the restricting bar (rays near total reflection): the full fits serve.
  bool hasInner;
  double innerScale;  // mm, as `scale` for the inner fits
  // A tailed channel's fits leave the ray where it leaves its second
  // reflection, and it is traced from there exactly through the faces after
  // it (tail, tailCount of them) to the image plane at tailImageZ: near total
  // reflection at those faces its rays run out nearly along the image plane,
  // and the landing goes as 1 / s (s the refracted cosine), a pole no
  // polynomial follows, while the point and direction before it are smooth.
  // Their (1 - R) is looked up at the traced angles (tailReflection), and the
  // edge of total reflection, 1 minus the least Snell radicand there, is the
  // rim tirRim. The point lies on `turn`, the reflecting surface (its eta
  // unused). Tailed only where the plain and grazing fits miss and the
  // tailed ones hold, uncut, every piece alike; a tailed channel has no
  // inner fits (its full ones land its rays at f/8 and f/16 to 0.1 px, and
  // inner fits handing over to them at 20 degrees kinked its track there).
  bool tailed;
  int tailCount;
  TailFace turn, tail[kMaxTailFaces];
  ReflectanceTable tailReflection[kMaxTailFaces];
  double tailImageZ;
  GhostFitPiece inner;
  FitDomainSample innerDomain[kFitSlopeSamples];  // empty past the inner fits' angles
};

struct GhostFit {
  int first, second;  // reflects at `second`, then at `first` (surface indices, the stop counted)
  GhostFitChannel channels[kLensChannels];
};

struct GhostFitSystem {
  int count;                   // N(N-1)/2 for N refracting surfaces
  GhostFit ghosts[kMaxFitGhosts];
  double efl[kLensChannels];   // mm, paraxial, per channel
  double imageDistance;        // mm after the last vertex: the paraxial focus at 550 nm
  int stop;                    // the stop's surface index
  double fullStopRadius;       // mm: the stop's clear semi-diameter
  double fullFNumber;          // the lens wide open
  double pupilRadius;          // mm: EFL_green / (2 N_full), the full entrance pupil's radius
  double frontRadius;          // mm: the first surface's clear semi-diameter
  double innerReach;           // mm at the stop: an opening whose largest edge radius is within
                               // this is drawn from the channels' inner fits
  double maxTan;               // tan 36 degrees: the fits' reach
  double fadeTan;              // ghosts fade out from here to maxTan
  double handOverTan[2];       // over this range of t piece 0's fits (or the inner ones) give
                               // way smoothly to piece 1's: both hold their rays there
  double lightCoefficients[kLensChannels][4];  // the chief ray's landing Y: c0 t + c1 t^3 + ...
  double fitSeconds;           // how long BuildGhostFits took
  int splitCount;
  GhostFitPiece splits[kMaxFitSplits];  // the split parts' fits
};

// Fits every ghost and channel of `lens` on `threads` threads, the caller's
// among them (0: one a core, at most kMaxFitThreads); the fits are the same
// whatever the count. A double-Gauss takes about two seconds of one core's
// time; *system is large: keep it in static storage. Allocates only to start
// its threads. One lens is fitted at a time: a second caller waits for the
// first. The image plane is the paraxial focus at 550 nm. False when the lens
// does not focus in every channel or has no stop (then *system is not to be
// used).
bool BuildGhostFits(const Lens& lens, GhostFitSystem* system, int threads = 0);

// The light's own image: where the chief ray of `channel` at tan theta = t
// lands, Y in mm of the meridional frame (X is 0).
double LightImageHeight(const GhostFitSystem& system, int channel, double t);

// A channel's fits at one t, as polynomials in (x, y) (the scaled x / scale,
// y / scale): coefficient i belongs to x^a y^b of CollapsedMonomial.
struct CollapsedPolynomial {
  double coefficients[kMaxCollapsedTerms];
};

struct CollapsedGhost {
  int degree;
  int rimDegree[kMaxFitRims];  // each rim's (GhostFitPiece::rimDegree)
  double scale;  // mm
  const FitDomainSample* domain;  // the kFitSlopeSamples sampled boxes the fits hold over
  int crossingCount, rimCount;
  CollapsedPolynomial landingX, landingY;
  CollapsedPolynomial stopX[kMaxFitCrossings], stopY[kMaxFitCrossings];
  CollapsedPolynomial rim[kMaxFitRims];
  CollapsedPolynomial transmission;
  CollapsedPolynomial incidence[2];
  const ReflectanceTable* reflection[2];  // the fit's own
  bool grazing;  // the root terms below are in use (see GhostFitPiece)
  CollapsedPolynomial radicand, rootX, rootY, rootT;
  double rootPower;  // T = s^rootPower exp(P + s Q): 1, less where a grazing fit is mixed with
                     // one that is not (see CollapseGhost)
  const GhostFitChannel* tail;  // a tailed channel's (its tail traced from the fitted turn), or null
  CollapsedPolynomial turnX, turnY;
  int tailRim;  // the rim that holds the tail's edge of total reflection, or -1
  bool quotient;     // the landing, with any root terms, is over the denominators below,
                     // the stop crossings over denominatorY
  CollapsedPolynomial denominatorX, denominatorY;
};

// A tailed channel's edge (its rim tirRim) lies where the least Snell
// radicand over its tail falls to this, at the rim value
// (1 - m) / (1 - kTailFloor) = 1: rays nearer total reflection leave a face
// almost along it (refracted cosine s under 0.1), carry T going as s, and
// land ever further off, as 1 / s, where a miss of the fitted turn grows
// as 1 / s^3.
constexpr double kTailFloor = 0.01;

// A tailed channel's ray (see GhostFitChannel::tailed) from the point (x, y)
// mm on its turning surface along the direction whose x and y are dx, dy,
// through its tail to the image plane: the landing *X, *Y (mm) and the
// tail faces' share of the light *passed. Returns the least Snell radicand
// met (negative: past total reflection, where the ray goes on along the face).
double FollowGhostTail(const GhostFitChannel& channel, double x, double y, double dx, double dy,
                       double* X, double* Y, double* passed);

// The reflectance of `table`'s face where the angle of incidence has cosine
// squared `cos2` (clamped to 0..1): read linearly.
double ReflectanceAt(const ReflectanceTable& table, double cos2);

// The parts a ghost's channel is drawn in at tan theta = t through an opening
// of largest edge radius `openingRadius` (mm at the stop): 2 where its domain
// was split there (part 1: the rays near total reflection that part 0 cuts
// away, its edge there complementary to part 0's), else 1. Where the inner
// fits serve (the opening within system.innerReach), 1: they hold every ray.
// Across system.handOverTan, 2 where either range's fits are split.
int GhostPartCount(const GhostFitSystem& system, int ghost, int channel, double t,
                   double openingRadius = HUGE_VAL);

// The range of angles (the index of GhostFitChannel's per-range flags and
// pieces) whose fits draw a ghost at tan theta = t: 0 below the middle of
// system.handOverTan, where the lower range weighs more, else 1.
int GhostFitRange(const GhostFitSystem& system, double t);

// Whether ghost `ghost`'s channel is left out at tan theta = t: fitted, but
// its fits there miss the rays traced between their own wildly (see
// GhostFitChannel::dropped) and no other channel's can stand in for them
// (GhostStandIn), so it is not drawn. Across system.handOverTan it
// is drawn from the other range alone, fading out towards the left-out one.
bool GhostLeftOut(const GhostFitSystem& system, int ghost, int channel, double t);

// The channel whose fits draw ghost `ghost`'s `channel` at tan theta = t
// in its place, or -1 where its own do (or none can). Where a range of the
// channel's own fits that has weight at t is left out (see
// GhostFitChannel::dropped), the channel nearest in wavelength whose fits
// are kept there stands in: its rays, shaded with `channel`'s own two
// reflectances (CollapseGhost), so that the ghost keeps its colour rather
// than showing in two channels of three. Drawing, parts and figures then
// follow the stand-in's fits.
int GhostStandIn(const GhostFitSystem& system, int ghost, int channel, double t);

// Collapses part `part` of ghost `ghost`'s channel at tan theta = t
// (0 <= t <= maxTan) for an opening of largest edge radius `openingRadius`:
// from the inner fits where they serve, else from the full ones. Across
// system.handOverTan the fits below it (inner or piece 0) and piece 1's are
// blended, coefficient by coefficient, with a weight rising smoothly from 0
// to 1, so that a ghost does not hop where the ranges meet. False when the
// channel was not fitted, t lies outside the fits' reach, or there is no
// such part at t (or it carries no flux there).
bool CollapseGhost(const GhostFitSystem& system, int ghost, int channel, double t,
                   CollapsedGhost* collapsed, int part = 0, double openingRadius = HUGE_VAL);

// Every fitted quantity at one entrance point.
struct GhostPoint {
  double landingX, landingY;                 // mm
  double dXdx, dXdy, dYdx, dYdy;             // the landing's Jacobian (mm per mm)
  double stopX[kMaxFitCrossings], stopY[kMaxFitCrossings];  // mm, meridional frame
  double rim[kMaxFitRims];                   // rho^2 at each fitted rim (> 1: clipped)
  double transmission;
};

// Evaluates a collapsed ghost at entrance point (x, y) mm: a few hundred
// multiplications, no allocation.
void EvaluateGhost(const CollapsedGhost& collapsed, double x, double y, GhostPoint* point);

// The same with the stop crossings, rims and transmission only (no landing):
// for finding the ghost's domain.
void EvaluateGhostClips(const CollapsedGhost& collapsed, double x, double y, GhostPoint* point);

// A collapsed ghost along one row of entrance points (y fixed), every fitted
// quantity a polynomial in x alone: x^parity times a polynomial in x^2. For
// grids, where a row's points then cost a few dozen multiplications each.
constexpr int kRowTerms = kMaxFitDegree / 2 + 1;  // powers of x^2, up to degree 7

struct RowPolynomial {
  int count;  // terms in use
  bool odd;   // x^1 times the polynomial in x^2
  double c[kRowTerms];
};

struct GhostRow {
  double inverseScale;  // 1 / the fits' scale (mm)
  int crossingCount, rimCount;
  // The landing and its partial derivatives in the scaled (x, y).
  RowPolynomial landingX, landingY, dXdu, dXdv, dYdu, dYdv;
  RowPolynomial stopX[kMaxFitCrossings], stopY[kMaxFitCrossings];
  RowPolynomial rim[kMaxFitRims];
  RowPolynomial transmission;  // ln of the other faces' (1 - R)
  RowPolynomial incidence[2];  // cos^2 of the angle of incidence at the two reflections
  const ReflectanceTable* reflection[2];
  // A grazing fit's radicand with its partial derivatives, and the root
  // terms: the landing's with theirs, ln T's.
  bool grazing;
  RowPolynomial radicand, dMdu, dMdv, rootX, dRXdu, dRXdv, rootY, dRYdu, dRYdv, rootT;
  double rootPower;  // as CollapsedGhost's
  // A tailed channel's: the turn's direction with its partial derivatives
  // (the landing's rows above then hold the turn's point).
  const GhostFitChannel* tail;
  RowPolynomial turnX, dTXdu, dTXdv, turnY, dTYdu, dTYdv;
  int tailRim;
  // A quotient fit's denominators with their partial derivatives.
  bool quotient;
  RowPolynomial denominatorX, dDXdu, dDXdv, denominatorY, dDYdu, dDYdv;
};

// `collapsed` along the row at y (mm). No allocation.
void CollapseGhostRow(const CollapsedGhost& collapsed, double y, GhostRow* row);

// Every fitted quantity at up to kMaxRowPoints points of one row, each an
// array over the points (so that a row is evaluated a quantity at a time).
constexpr int kMaxRowPoints = 192;

struct GhostRowPoints {
  int count;
  double landingX[kMaxRowPoints], landingY[kMaxRowPoints];  // mm
  double dXdx[kMaxRowPoints], dXdy[kMaxRowPoints], dYdx[kMaxRowPoints], dYdy[kMaxRowPoints];
  double stopX[kMaxFitCrossings][kMaxRowPoints], stopY[kMaxFitCrossings][kMaxRowPoints];
  double rim[kMaxFitRims][kMaxRowPoints];
  double transmission[kMaxRowPoints];
};

// `row` at the n (<= kMaxRowPoints) points x[0..n) mm: the stop crossings,
// rims and transmission, and with `landing` the landing and its Jacobian, as
// EvaluateGhost gives them at (x, the row's y), to rounding. No allocation.
void EvaluateGhostRowPoints(const GhostRow& row, const double* x, int n, bool landing,
                            GhostRowPoints* points);

// Monomial i of a parity's basis: the powers of x, y and t. `oddX` and
// `oddTotal` choose the parity; the first FitTermCount(...) monomials are
// those of total degree up to `degree`, in increasing degree.
struct Monomial {
  int x, y, t;
};
int FitTermCount(bool oddX, bool oddTotal, int degree);
Monomial FitMonomial(bool oddX, bool oddTotal, int index);
// The same parity's monomials as one array (kMaxFitTerms of them).
const Monomial* FitMonomials(bool oddX, bool oddTotal);

// Monomial i of the collapsed basis of x parity `oddX` (t = 0 in the result):
// x^a y^b with a of that parity, in increasing degree; CollapsedTermCount
// of them up to total degree `degree`.
int CollapsedTermCount(bool oddX, int degree);
Monomial CollapsedMonomial(bool oddX, int index);
