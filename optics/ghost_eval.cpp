// The monomial bases of the ghosts' fits, and their evaluation per frame:
// collapsing a fit at the frame's t, then evaluating it at entrance points.
#include <algorithm>
#include <cmath>

#include "optics/ghost_fit.h"

namespace {

constexpr int kPowers = kMaxFitDegree + 1;

// The three-variable bases, in increasing total degree, and for each
// monomial the index of its (x, y) part in the collapsed basis of its x
// parity.
struct Basis {
  int count[kPowers];  // monomials up to each total degree
  Monomial terms[kMaxFitTerms];
  int collapsed[kMaxFitTerms];
};

struct Collapsed {
  int count[kPowers];
  Monomial terms[kMaxCollapsedTerms];
};

struct Bases {
  Basis fit[2][2];         // [oddX][oddTotal]
  Collapsed collapsed[2];  // [oddX]
};

int CollapsedIndex(const Collapsed& c, int x, int y) {
  for (int i = 0; i < c.count[kMaxFitDegree]; ++i) {
    if (c.terms[i].x == x && c.terms[i].y == y) {
      return i;
    }
  }
  return -1;
}

Bases MakeBases() {
  Bases bases{};
  for (int oddX = 0; oddX < 2; ++oddX) {
    Collapsed& c = bases.collapsed[oddX];
    int n = 0;
    for (int degree = 0; degree <= kMaxFitDegree; ++degree) {
      for (int x = oddX; x <= degree; x += 2) {
        c.terms[n++] = {x, degree - x, 0};
      }
      c.count[degree] = n;
    }
  }
  for (int oddX = 0; oddX < 2; ++oddX) {
    for (int oddTotal = 0; oddTotal < 2; ++oddTotal) {
      Basis& b = bases.fit[oddX][oddTotal];
      int n = 0;
      for (int degree = 0; degree <= kMaxFitDegree; ++degree) {
        if (degree % 2 == oddTotal) {
          for (int x = oddX; x <= degree; x += 2) {
            for (int y = 0; x + y <= degree; ++y) {
              b.terms[n] = {x, y, degree - x - y};
              b.collapsed[n] = CollapsedIndex(bases.collapsed[oddX], x, y);
              ++n;
            }
          }
        }
        b.count[degree] = n;
      }
    }
  }
  return bases;
}

const Bases& TheBases() {
  static const Bases bases = MakeBases();
  return bases;
}

// Sums a fit's terms at t's powers into the collapsed coefficients.
void Collapse(const FitPolynomial& fit, const Basis& basis, int degree, const double* tPowers,
              CollapsedPolynomial* out) {
  for (double& c : out->coefficients) {
    c = 0.0;
  }
  for (int i = 0; i < basis.count[degree]; ++i) {
    out->coefficients[basis.collapsed[i]] += fit.coefficients[i] * tPowers[basis.terms[i].t];
  }
}

// x^a y^b for a + b <= kMaxFitDegree, at the scaled point.
struct Powers {
  double m[kPowers][kPowers];
};

void MakePowers(double u, double v, Powers* p) {
  double uPower[kPowers], vPower[kPowers];
  uPower[0] = vPower[0] = 1.0;
  for (int k = 1; k < kPowers; ++k) {
    uPower[k] = uPower[k - 1] * u;
    vPower[k] = vPower[k - 1] * v;
  }
  for (int a = 0; a < kPowers; ++a) {
    for (int b = 0; a + b < kPowers; ++b) {
      p->m[a][b] = uPower[a] * vPower[b];
    }
  }
}

double Sum(const CollapsedPolynomial& poly, const Collapsed& basis, int degree,
           const Powers& p) {
  double sum = 0.0;
  for (int i = 0; i < basis.count[degree]; ++i) {
    sum += poly.coefficients[i] * p.m[basis.terms[i].x][basis.terms[i].y];
  }
  return sum;
}

// d/du and d/dv of the collapsed polynomial: a u^(a-1) v^b and b u^a v^(b-1).
void Gradient(const CollapsedPolynomial& poly, const Collapsed& basis, int degree,
              const Powers& p, double* du, double* dv) {
  double su = 0.0, sv = 0.0;
  for (int i = 0; i < basis.count[degree]; ++i) {
    const int a = basis.terms[i].x, b = basis.terms[i].y;
    const double c = poly.coefficients[i];
    su += a > 0 ? c * a * p.m[a - 1][b] : 0.0;
    sv += b > 0 ? c * b * p.m[a][b - 1] : 0.0;
  }
  *du = su;
  *dv = sv;
}

// A grazing fit's root s of its radicand m (0 past total reflection).
double Root(double m) { return std::sqrt(std::max(0.0, m)); }

void Clips(const CollapsedGhost& g, const Powers& p, GhostPoint* point) {
  const Bases& bases = TheBases();
  const double over =
      g.quotient ? 1.0 / std::max(Sum(g.denominatorY, bases.collapsed[0], kQuotientDegree, p), kQuotientLeastDenominator)
                 : 1.0;
  for (int k = 0; k < g.crossingCount; ++k) {
    point->stopX[k] = Sum(g.stopX[k], bases.collapsed[1], g.degree, p) * over;
    point->stopY[k] = Sum(g.stopY[k], bases.collapsed[0], g.degree, p) * over;
  }
  for (int r = 0; r < g.rimCount; ++r) {
    point->rim[r] = Sum(g.rim[r], bases.collapsed[0], g.rimDegree[r], p);
  }
  double others = 0.0;
  if (g.grazing) {
    const double s = Root(Sum(g.radicand, bases.collapsed[0], g.degree, p));
    others = std::pow(std::max(s, kGrazingLeastRoot), g.rootPower) *
             std::exp(Sum(g.transmission, bases.collapsed[0], kTransmissionFitDegree, p) +
                      s * Sum(g.rootT, bases.collapsed[0], kTransmissionFitDegree - 2, p));
  } else {
    others = std::exp(Sum(g.transmission, bases.collapsed[0], kTransmissionFitDegree, p));
  }
  const double first = ReflectanceAt(*g.reflection[0], Sum(g.incidence[0], bases.collapsed[0], kTransmissionFitDegree, p));
  const double second = ReflectanceAt(*g.reflection[1], Sum(g.incidence[1], bases.collapsed[0], kTransmissionFitDegree, p));
  point->transmission = others * first * second;
  if (g.tail != nullptr) {
    // The tail from the fitted turn: the landing, its faces' share, its edge.
    double passed = 1.0;
    const double least = FollowGhostTail(
        *g.tail, Sum(g.landingX, bases.collapsed[1], g.degree, p), Sum(g.landingY, bases.collapsed[0], g.degree, p),
        Sum(g.turnX, bases.collapsed[1], g.degree, p), Sum(g.turnY, bases.collapsed[0], g.degree, p),
        &point->landingX, &point->landingY, &passed);
    point->transmission *= passed;
    if (g.tailRim >= 0) point->rim[g.tailRim] = (1.0 - least) / (1.0 - kTailFloor);
  }
}

// A tailed ghost's landing at the scaled point of powers p, its turn moved
// by h times the turn's partial derivatives along u (along v when `alongV`).
void TailLandingMoved(const CollapsedGhost& g, const Powers& p, bool alongV, double h, double* X, double* Y) {
  const Bases& bases = TheBases();
  const CollapsedPolynomial* const polys[4] = {&g.landingX, &g.landingY, &g.turnX, &g.turnY};
  double state[4];
  for (int k = 0; k < 4; ++k) {
    const Collapsed& basis = bases.collapsed[k % 2 == 0 ? 1 : 0];
    double du = 0.0, dv = 0.0;
    Gradient(*polys[k], basis, g.degree, p, &du, &dv);
    state[k] = Sum(*polys[k], basis, g.degree, p) + h * (alongV ? dv : du);
  }
  double passed = 1.0;
  FollowGhostTail(*g.tail, state[0], state[1], state[2], state[3], X, Y, &passed);
}

// The step (in the scaled entrance variables) of a tailed ghost's forward
// differences: its landing's Jacobian, the tail being no polynomial.
constexpr double kTailStep = 1e-6;

}  // namespace

int FitTermCount(bool oddX, bool oddTotal, int degree) {
  return TheBases().fit[oddX][oddTotal].count[degree];
}

Monomial FitMonomial(bool oddX, bool oddTotal, int index) {
  return TheBases().fit[oddX][oddTotal].terms[index];
}

const Monomial* FitMonomials(bool oddX, bool oddTotal) {
  return TheBases().fit[oddX][oddTotal].terms;
}

int CollapsedTermCount(bool oddX, int degree) { return TheBases().collapsed[oddX].count[degree]; }

Monomial CollapsedMonomial(bool oddX, int index) {
  return TheBases().collapsed[oddX].terms[index];
}

namespace {

// Where the fits hand over from one range of t to the next, a ghost drawn
// from either range alone would hop by the two fits' difference (pixels at
// the landing, per cent in flux). Across system.handOverTan both ranges' fits
// hold their rays (each was fitted on rays reaching past the seam), so there
// the ghost is drawn from both: at one t every fitted quantity is a
// polynomial in (x, y), and a weighted sum of the two sides' collapsed
// coefficients is the same weighted sum of their values at every entrance
// point - landings, stop crossings, rim heights, the edge of a cut-back
// domain alike. With the weight w(t) rising smoothly (its slope 0 at both
// ends) from 0 to 1, every drawn quantity, and so the ghost's place, shape and
// flux, is continuous in t with a continuous slope; at the band's ends it is
// one side's fits alone.

// What one side of the hand-over draws part `part` of a ghost's channel
// from: a piece of fits (piece 0, piece 1, the inner fits or a split part),
// the scale its x and y are divided by, and the domain sampled for it.
// A side with no split part still has a part 1, so that both sides' parts
// share one edge: its own fits with the restricting edge turned inside out
// (rho -> 2 - rho, which cuts exactly what its part 0 keeps), drawn at full
// flux where the piece was not cut back (the complement is then empty: its
// edge is fitted as 0), and at none where it was (its cut rays are dropped).
// A split part draws the restricting edge of the piece it was cut from,
// turned inside out, not its own fit of that edge: fitted to other rays, its
// own would cross the piece's here and there, and leave a dark seam or a
// bright one where the two parts meet on screen.
struct Source {
  const GhostFitPiece* piece;
  const GhostFitPiece* edge;  // whose restricting edge it draws
  double scale;
  const FitDomainSample* domain;
  bool complement;  // the restricting edge turned inside out
  double share;     // of the flux its part carries
};

// Whether `fit`'s inner fits draw side 0 at t through an opening of largest
// edge radius `openingRadius` (mm): their rays reach past the hand-over.
bool InnerServes(const GhostFitSystem& system, const GhostFitChannel& fit, double t,
                 double openingRadius) {
  return fit.hasInner && openingRadius <= system.innerReach && t <= system.handOverTan[1];
}

// The share of a split part's flux drawn at t: 1 up to its tFade, falling
// smoothly (3s^2 - 2s^3 of the way back) to 0 at its tHigh, none beyond.
double ReachShare(const GhostFitPiece& split, double t) {
  if (t <= split.tFade) return 1.0;
  if (t >= split.tHigh) return 0.0;
  const double s = (split.tHigh - t) / (split.tHigh - split.tFade);
  return s * s * (3.0 - 2.0 * s);
}

// Side `side` (0: up to the hand-over, the inner fits where they serve;
// 1: beyond it) for `part`.
Source SourceOf(const GhostFitSystem& system, const GhostFitChannel& fit, int side, int part,
                double t, double openingRadius) {
  if (side == 0 && InnerServes(system, fit, t, openingRadius)) {
    return {&fit.inner, &fit.inner, fit.innerScale, fit.innerDomain, part == 1, 1.0};
  }
  const int piece = std::min(side, fit.pieceCount - 1);
  if (part == 1 && fit.outerPiece[piece] >= 0) {
    const GhostFitPiece& split = system.splits[fit.outerPiece[piece]];
    return {&split, &fit.pieces[piece], fit.scale, fit.domain, true, ReachShare(split, t)};
  }
  return {&fit.pieces[piece], &fit.pieces[piece], fit.scale, fit.domain, part == 1,
          part == 1 && fit.cutBack[piece] ? 0.0 : 1.0};
}

// Whether side `side` has a part 1 of its own: a split part's fits.
bool SideSplits(const GhostFitSystem& system, const GhostFitChannel& fit, int side, double t,
                double openingRadius) {
  const int piece = std::min(side, fit.pieceCount - 1);
  return fit.outerPiece[piece] >= 0 &&
         !(side == 0 && InnerServes(system, fit, t, openingRadius));
}

// The weight of side 1 at t: 0 up to the hand-over, 1 past it, and between
// them the smoothstep 3s^2 - 2s^3 of s, t's share of the way across.
double HandOverWeight(const GhostFitSystem& system, double t) {
  const double s = std::clamp((t - system.handOverTan[0]) / (system.handOverTan[1] - system.handOverTan[0]),
                              0.0, 1.0);
  return s * s * (3.0 - 2.0 * s);
}

// The weight the sides are drawn with at t: HandOverWeight, but a side whose
// piece is left out (GhostFitChannel::dropped) lends the other side its
// place, its wild fits taking no part, and only its flux (DroppedShare).
double SideWeight(const GhostFitSystem& system, const GhostFitChannel& fit, double t) {
  const double w = HandOverWeight(system, t);
  return fit.dropped[0] && w < 1.0 ? (fit.dropped[1] ? w : 1.0) : fit.dropped[1] && w > 0.0 ? 0.0 : w;
}

// The share of the flux at t that a left-out side takes away: the ghost fades
// out across the hand-over into a range that is left out.
double DroppedShare(const GhostFitSystem& system, const GhostFitChannel& fit, double t) {
  const double w = HandOverWeight(system, t);
  return (fit.dropped[0] ? 1.0 - w : 0.0) + (fit.dropped[1] ? w : 0.0);
}

// Multiplies each term x^a y^b of `poly` by power[a + b].
void Rescale(const Collapsed& basis, const double* power, CollapsedPolynomial* poly) {
  for (int i = 0; i < basis.count[kMaxFitDegree]; ++i) {
    poly->coefficients[i] *= power[basis.terms[i].x + basis.terms[i].y];
  }
}

// Collapses `source` at the t powers `tPowers`, its scaled variables taken
// to x / scale, y / scale: a term c u^a v^b in u = x / source.scale is
// c (scale / source.scale)^(a+b) in x / scale.
void CollapseSource(const GhostFitChannel& fit, const Source& source, double scale,
                    const double* tPowers, CollapsedGhost* collapsed) {
  const Bases& b = TheBases();
  const GhostFitPiece& p = *source.piece;
  collapsed->degree = p.degree;
  collapsed->scale = scale;
  collapsed->domain = source.domain;
  collapsed->crossingCount = fit.crossingCount;
  collapsed->rimCount = fit.rimCount;
  Collapse(p.landingX, b.fit[1][1], p.degree, tPowers, &collapsed->landingX);
  Collapse(p.landingY, b.fit[0][1], p.degree, tPowers, &collapsed->landingY);
  for (int k = 0; k < fit.crossingCount; ++k) {
    Collapse(p.stopX[k], b.fit[1][1], p.degree, tPowers, &collapsed->stopX[k]);
    Collapse(p.stopY[k], b.fit[0][1], p.degree, tPowers, &collapsed->stopY[k]);
  }
  for (int r = 0; r < fit.rimCount; ++r) {
    const GhostFitPiece& from = r == fit.tirRim ? *source.edge : p;
    Collapse(from.rim[r], b.fit[0][0], from.rimDegree[r], tPowers, &collapsed->rim[r]);
    collapsed->rimDegree[r] = from.rimDegree[r];
  }
  Collapse(p.transmission, b.fit[0][0], kTransmissionFitDegree, tPowers,
           &collapsed->transmission);
  for (int k = 0; k < 2; ++k) {
    Collapse(p.incidence[k], b.fit[0][0], kTransmissionFitDegree, tPowers, &collapsed->incidence[k]);
    collapsed->reflection[k] = &fit.reflection[k];
  }
  collapsed->tail = fit.tailed ? &fit : nullptr;
  collapsed->tailRim = fit.tailed ? fit.tirRim : -1;
  if (fit.tailed) {
    Collapse(p.turnX, b.fit[1][1], p.degree, tPowers, &collapsed->turnX);
    Collapse(p.turnY, b.fit[0][1], p.degree, tPowers, &collapsed->turnY);
  }
  collapsed->grazing = p.grazing;
  collapsed->rootPower = 1.0;
  if (p.grazing) {
    Collapse(p.radicand, b.fit[0][0], p.degree, tPowers, &collapsed->radicand);
    Collapse(p.rootX, b.fit[1][1], p.degree - 2, tPowers, &collapsed->rootX);
    Collapse(p.rootY, b.fit[0][1], p.degree - 2, tPowers, &collapsed->rootY);
    Collapse(p.rootT, b.fit[0][0], kTransmissionFitDegree - 2, tPowers, &collapsed->rootT);
  }
  collapsed->quotient = p.quotient;
  if (p.quotient) {
    Collapse(p.denominatorX, b.fit[0][0], kQuotientDegree, tPowers, &collapsed->denominatorX);
    Collapse(p.denominatorY, b.fit[0][0], kQuotientDegree, tPowers, &collapsed->denominatorY);
  }
  if (source.complement && fit.tirRim >= 0) {
    double* c = collapsed->rim[fit.tirRim].coefficients;
    for (int i = 0; i < kMaxCollapsedTerms; ++i) c[i] = -c[i];
    c[0] += 2.0;  // the constant comes first
  }
  const double ratio = scale / source.scale;
  if (ratio != 1.0) {
    double power[kPowers];
    power[0] = 1.0;
    for (int k = 1; k < kPowers; ++k) power[k] = power[k - 1] * ratio;
    const Collapsed &odd = b.collapsed[1], &even = b.collapsed[0];
    Rescale(odd, power, &collapsed->landingX);
    Rescale(even, power, &collapsed->landingY);
    if (fit.tailed) {
      Rescale(odd, power, &collapsed->turnX);
      Rescale(even, power, &collapsed->turnY);
    }
    for (int k = 0; k < fit.crossingCount; ++k) {
      Rescale(odd, power, &collapsed->stopX[k]);
      Rescale(even, power, &collapsed->stopY[k]);
    }
    for (int r = 0; r < fit.rimCount; ++r) Rescale(even, power, &collapsed->rim[r]);
    Rescale(even, power, &collapsed->transmission);
    Rescale(even, power, &collapsed->incidence[0]);
    Rescale(even, power, &collapsed->incidence[1]);
    if (collapsed->grazing) {
      Rescale(even, power, &collapsed->radicand);
      Rescale(odd, power, &collapsed->rootX);
      Rescale(even, power, &collapsed->rootY);
      Rescale(even, power, &collapsed->rootT);
    }
    if (collapsed->quotient) {
      Rescale(even, power, &collapsed->denominatorX);
      Rescale(even, power, &collapsed->denominatorY);
    }
  }
}

// out = (1 - w) a + w b, term by term.
void Mix(const CollapsedPolynomial& a, const CollapsedPolynomial& b, double w, CollapsedPolynomial* out) {
  for (int i = 0; i < kMaxCollapsedTerms; ++i) {
    out->coefficients[i] = (1.0 - w) * a.coefficients[i] + w * b.coefficients[i];
  }
}

// A fit that is not grazing in the grazing form (see GhostFitPiece) of one
// that is: the other's radicand (the same face's, a quantity of the rays),
// the root terms 0 and s to the power 0 leave its landing and T as they are.
void AsGrazing(const CollapsedGhost& grazing, CollapsedGhost* g) {
  if (g->grazing) return;
  g->grazing = true;
  g->radicand = grazing.radicand;
  g->rootX = {};
  g->rootY = {};
  g->rootT = {};
  g->rootPower = 0.0;
}

// A fit that is not a quotient as one over denominators of 1.
void AsQuotient(CollapsedGhost* g) {
  if (g->quotient) return;
  g->quotient = true;
  g->denominatorX = {};
  g->denominatorY = {};
  g->denominatorX.coefficients[0] = g->denominatorY.coefficients[0] = 1.0;  // the constant first
}

// *a becomes (1 - w) a + w b in every fitted quantity; b's x and y are a's.
// Where one is grazing, the other is taken in its grazing form: with one
// radicand, the landing P + s Q and ln T = rootPower ln s + P_T + s Q_T are
// linear in the mixed polynomials, so their mix is the mix of the two sides'
// values (where both are grazing, of two fits of the same radicand, nearly).
// Where one is a quotient, both are: the numerators and the denominators
// are mixed apart, which gives either side's landing at w = 0 and 1 and
// moves smoothly between them.
// (*bp is scratch: it may be turned into the grazing or quotient form.)
void MixGhosts(CollapsedGhost* bp, double w, CollapsedGhost* a) {
  const CollapsedGhost& b = *bp;
  if (a->grazing || b.grazing) {
    AsGrazing(b, a);
    AsGrazing(*a, bp);
    a->rootPower = (1.0 - w) * a->rootPower + w * b.rootPower;
    Mix(a->radicand, b.radicand, w, &a->radicand);
    Mix(a->rootX, b.rootX, w, &a->rootX);
    Mix(a->rootY, b.rootY, w, &a->rootY);
    Mix(a->rootT, b.rootT, w, &a->rootT);
  }
  if (a->quotient || b.quotient) {
    AsQuotient(a);
    AsQuotient(bp);
    Mix(a->denominatorX, b.denominatorX, w, &a->denominatorX);
    Mix(a->denominatorY, b.denominatorY, w, &a->denominatorY);
  }
  a->degree = std::max(a->degree, b.degree);  // a lower degree's higher terms are 0
  Mix(a->landingX, b.landingX, w, &a->landingX);
  Mix(a->landingY, b.landingY, w, &a->landingY);
  if (a->tail != nullptr) {  // both sides are the one channel's: tailed alike
    Mix(a->turnX, b.turnX, w, &a->turnX);
    Mix(a->turnY, b.turnY, w, &a->turnY);
  }
  for (int k = 0; k < a->crossingCount; ++k) {
    Mix(a->stopX[k], b.stopX[k], w, &a->stopX[k]);
    Mix(a->stopY[k], b.stopY[k], w, &a->stopY[k]);
  }
  for (int r = 0; r < a->rimCount; ++r) {
    Mix(a->rim[r], b.rim[r], w, &a->rim[r]);
    a->rimDegree[r] = std::max(a->rimDegree[r], b.rimDegree[r]);
  }
  Mix(a->transmission, b.transmission, w, &a->transmission);
  Mix(a->incidence[0], b.incidence[0], w, &a->incidence[0]);
  Mix(a->incidence[1], b.incidence[1], w, &a->incidence[1]);
}

}  // namespace

int GhostPartCount(const GhostFitSystem& system, int ghost, int channel, double t,
                   double openingRadius) {
  const int standIn = GhostStandIn(system, ghost, channel, t);
  if (standIn >= 0) return GhostPartCount(system, ghost, standIn, t, openingRadius);
  const GhostFitChannel& fit = system.ghosts[ghost].channels[channel];
  if (!fit.fitted) return 1;
  const double w = SideWeight(system, fit, t);
  const bool split = (w < 1.0 && SideSplits(system, fit, 0, t, openingRadius)) ||
                     (w > 0.0 && SideSplits(system, fit, 1, t, openingRadius));
  return split ? 2 : 1;
}

int GhostFitRange(const GhostFitSystem& system, double t) {
  return HandOverWeight(system, t) < 0.5 ? 0 : 1;
}

bool GhostLeftOut(const GhostFitSystem& system, int ghost, int channel, double t) {
  if (GhostStandIn(system, ghost, channel, t) >= 0) return false;
  const GhostFitChannel& fit = system.ghosts[ghost].channels[channel];
  const double w = HandOverWeight(system, t);
  return fit.fitted && (w >= 1.0 || fit.dropped[0]) && (w <= 0.0 || fit.dropped[1]);
}

bool CollapseGhost(const GhostFitSystem& system, int ghost, int channel, double t,
                   CollapsedGhost* collapsed, int part, double openingRadius) {
  const GhostFitChannel& fit = system.ghosts[ghost].channels[channel];
  const int standIn = GhostStandIn(system, ghost, channel, t);
  if (standIn >= 0) {
    // The neighbour's rays in this channel's colour: its own faces' reflectances.
    if (!CollapseGhost(system, ghost, standIn, t, collapsed, part, openingRadius)) return false;
    collapsed->reflection[0] = &fit.reflection[0];
    collapsed->reflection[1] = &fit.reflection[1];
    return true;
  }
  if (!fit.fitted || !(t >= 0.0) || t > system.maxTan || part < 0 ||
      part >= GhostPartCount(system, ghost, channel, t, openingRadius)) {
    return false;
  }
  double tPowers[kPowers];
  tPowers[0] = 1.0;
  for (int k = 1; k < kPowers; ++k) {
    tPowers[k] = tPowers[k - 1] * t / system.maxTan;
  }
  const double w = SideWeight(system, fit, t);
  const Source low = SourceOf(system, fit, 0, part, t, openingRadius);
  const Source high = SourceOf(system, fit, 1, part, t, openingRadius);
  // The side drawn alone, or the one whose x and y (the smaller domain's) both take.
  const Source& own = w == 1.0 ? high : low;
  CollapseSource(fit, own, own.scale, tPowers, collapsed);
  double share = own.share;
  if (w > 0.0 && w < 1.0) {
    static thread_local CollapsedGhost other;  // scratch, filled before it is read
    CollapseSource(fit, high, low.scale, tPowers, &other);
    MixGhosts(&other, w, collapsed);
    share = (1.0 - w) * low.share + w * high.share;
  }
  share *= 1.0 - DroppedShare(system, fit, t);
  if (!(share > 0.0)) {
    return false;
  }
  collapsed->transmission.coefficients[0] += std::log(share);  // T is exp of its fit
  return true;
}

// The point on the turning sphere of radius R, vertex z0, at height h: on the
// vertex's cap, z = z0 + R - sign(R) sqrt(R^2 - h^2); the direction's z from
// its unit length (forward, after the second reflection).
double FollowGhostTail(const GhostFitChannel& channel, double x, double y, double dx, double dy,
                       double* X, double* Y, double* passed) {
  const double r = channel.turn.radius;
  const double z = r == 0.0 ? channel.turn.vertexZ
                            : channel.turn.vertexZ + r - std::copysign(std::sqrt(std::max(0.0, r * r - x * x - y * y)), r);
  const double p[3] = {x, y, z};
  const double d[3] = {dx, dy, std::sqrt(std::max(0.0, 1.0 - dx * dx - dy * dy))};
  double cosIn[kMaxTailFaces], margin[kMaxTailFaces];
  const double least = TraceTail(channel.tail, channel.tailCount, channel.tailImageZ, p, d, X, Y, cosIn, margin);
  double share = 1.0;
  for (int k = 0; k < channel.tailCount; ++k) {
    share *= 1.0 - ReflectanceAt(channel.tailReflection[k], cosIn[k] * cosIn[k]);
  }
  *passed = share;
  return least;
}

double ReflectanceAt(const ReflectanceTable& table, double cos2) {
  // s^2 = 1 - eta^2 sin^2 i; at and past the critical angle s = 0.
  const double c2 = std::clamp(cos2, 0.0, 1.0);
  const double s2 = 1.0 - table.eta2 * (1.0 - c2);
  const double at = s2 > 0.0 ? std::sqrt(s2) * (kReflectanceSamples - 1) : 0.0;
  const int k = std::min(static_cast<int>(at), kReflectanceSamples - 2);
  const double f = at - k;
  return (1.0 - f) * table.r[k] + f * table.r[k + 1];
}

void EvaluateGhostClips(const CollapsedGhost& collapsed, double x, double y, GhostPoint* point) {
  Powers p;
  MakePowers(x / collapsed.scale, y / collapsed.scale, &p);
  Clips(collapsed, p, point);
}

namespace {

// A grazing fit's root terms added to the landing and its Jacobian:
// q = P + s Q, dq = dP + s dQ + Q dm / (2 s).
void AddGrazingTerms(const CollapsedGhost& collapsed, const Powers& p, GhostPoint* point) {
  const Bases& bases = TheBases();
  const int d = collapsed.degree;
  const double inverse = 1.0 / collapsed.scale;
  double du = 0.0, dv = 0.0;
  const double s = Root(Sum(collapsed.radicand, bases.collapsed[0], d, p));
  const double half = 0.5 / std::max(s, kGrazingLeastRoot);
  double mu = 0.0, mv = 0.0;
  Gradient(collapsed.radicand, bases.collapsed[0], d, p, &mu, &mv);
  const double qx = Sum(collapsed.rootX, bases.collapsed[1], d - 2, p);
  const double qy = Sum(collapsed.rootY, bases.collapsed[0], d - 2, p);
  point->landingX += s * qx;
  point->landingY += s * qy;
  Gradient(collapsed.rootX, bases.collapsed[1], d - 2, p, &du, &dv);
  point->dXdx += (s * du + qx * mu * half) * inverse;
  point->dXdy += (s * dv + qx * mv * half) * inverse;
  Gradient(collapsed.rootY, bases.collapsed[0], d - 2, p, &du, &dv);
  point->dYdx += (s * du + qy * mu * half) * inverse;
  point->dYdy += (s * dv + qy * mv * half) * inverse;
}

// A quotient's denominator at a point and its partial derivatives in the
// scaled (u, v): where it is taken as kQuotientLeastDenominator, a constant.
double DenominatorAt(const CollapsedPolynomial& d, const Powers& p, double* du, double* dv) {
  const Collapsed& even = TheBases().collapsed[0];
  const double value = Sum(d, even, kQuotientDegree, p);
  *du = *dv = 0.0;
  if (!(value > kQuotientLeastDenominator)) return kQuotientLeastDenominator;
  Gradient(d, even, kQuotientDegree, p, du, dv);
  return value;
}

// A quotient fit's landing N / D from its numerator N (the landing so far)
// and its Jacobian: d(N / D) = (dN - (N / D) dD) / D.
void DivideLanding(const CollapsedGhost& collapsed, const Powers& p, GhostPoint* point) {
  const double inverse = 1.0 / collapsed.scale;
  double du = 0.0, dv = 0.0;
  const double dx = DenominatorAt(collapsed.denominatorX, p, &du, &dv);
  point->landingX /= dx;
  point->dXdx = (point->dXdx - point->landingX * du * inverse) / dx;
  point->dXdy = (point->dXdy - point->landingX * dv * inverse) / dx;
  const double dy = DenominatorAt(collapsed.denominatorY, p, &du, &dv);
  point->landingY /= dy;
  point->dYdx = (point->dYdx - point->landingY * du * inverse) / dy;
  point->dYdy = (point->dYdy - point->landingY * dv * inverse) / dy;
}

}  // namespace

// The landing's Jacobian by the chain rule: d/dx = (1 / scale) d/du.
void EvaluateGhost(const CollapsedGhost& collapsed, double x, double y, GhostPoint* point) {
  const Bases& bases = TheBases();
  Powers p;
  MakePowers(x / collapsed.scale, y / collapsed.scale, &p);
  Clips(collapsed, p, point);
  const int d = collapsed.degree;
  if (collapsed.tail != nullptr) {
    // Clips has landed it; the Jacobian by forward differences, d/dx = (1 / scale) d/du.
    const double inverse = 1.0 / (kTailStep * collapsed.scale);
    double x1 = 0.0, y1 = 0.0;
    TailLandingMoved(collapsed, p, false, kTailStep, &x1, &y1);
    point->dXdx = (x1 - point->landingX) * inverse;
    point->dYdx = (y1 - point->landingY) * inverse;
    TailLandingMoved(collapsed, p, true, kTailStep, &x1, &y1);
    point->dXdy = (x1 - point->landingX) * inverse;
    point->dYdy = (y1 - point->landingY) * inverse;
    return;
  }
  point->landingX = Sum(collapsed.landingX, bases.collapsed[1], d, p);
  point->landingY = Sum(collapsed.landingY, bases.collapsed[0], d, p);
  double du = 0.0, dv = 0.0;
  const double inverse = 1.0 / collapsed.scale;
  Gradient(collapsed.landingX, bases.collapsed[1], d, p, &du, &dv);
  point->dXdx = du * inverse;
  point->dXdy = dv * inverse;
  Gradient(collapsed.landingY, bases.collapsed[0], d, p, &du, &dv);
  point->dYdx = du * inverse;
  point->dYdy = dv * inverse;
  if (collapsed.grazing) {
    AddGrazingTerms(collapsed, p, point);
  }
  if (collapsed.quotient) {
    DivideLanding(collapsed, p, point);
  }
}


namespace {

// The row polynomials of `poly` at v: its value (Horner form in u^2, times u
// when odd), and, when asked, d/du and d/dv. For a term c u^a v^b, u^a sits
// at index a / 2 of a row of a's parity; d/du gives a c v^b u^(a-1), index
// (a - 1) / 2 of the other parity; d/dv gives b c v^(b-1) u^a.
void RowOf(const CollapsedPolynomial& poly, const Collapsed& basis, int degree, bool oddX,
           const double* vPowers, RowPolynomial* value, RowPolynomial* du, RowPolynomial* dv) {
  *value = {0, oddX, {}};
  if (du != nullptr) {
    *du = {0, !oddX, {}};
    *dv = {0, oddX, {}};
  }
  for (int i = 0; i < basis.count[degree]; ++i) {
    const int a = basis.terms[i].x, b = basis.terms[i].y;
    const double c = poly.coefficients[i];
    value->c[a / 2] += c * vPowers[b];
    value->count = std::max(value->count, a / 2 + 1);
    if (du == nullptr) {
      continue;
    }
    if (a > 0) {
      du->c[(a - 1) / 2] += a * c * vPowers[b];
      du->count = std::max(du->count, (a - 1) / 2 + 1);
    }
    if (b > 0) {
      dv->c[a / 2] += b * c * vPowers[b - 1];
      dv->count = std::max(dv->count, a / 2 + 1);
    }
  }
}

}  // namespace

void CollapseGhostRow(const CollapsedGhost& collapsed, double y, GhostRow* row) {
  const Bases& bases = TheBases();
  const Collapsed& odd = bases.collapsed[1];
  const Collapsed& even = bases.collapsed[0];
  double v[kPowers];
  v[0] = 1.0;
  for (int k = 1; k < kPowers; ++k) {
    v[k] = v[k - 1] * y / collapsed.scale;
  }
  const int d = collapsed.degree;
  row->inverseScale = 1.0 / collapsed.scale;
  row->crossingCount = collapsed.crossingCount;
  row->rimCount = collapsed.rimCount;
  RowOf(collapsed.landingX, odd, d, true, v, &row->landingX, &row->dXdu, &row->dXdv);
  RowOf(collapsed.landingY, even, d, false, v, &row->landingY, &row->dYdu, &row->dYdv);
  for (int k = 0; k < collapsed.crossingCount; ++k) {
    RowOf(collapsed.stopX[k], odd, d, true, v, &row->stopX[k], nullptr, nullptr);
    RowOf(collapsed.stopY[k], even, d, false, v, &row->stopY[k], nullptr, nullptr);
  }
  for (int r = 0; r < collapsed.rimCount; ++r) {
    RowOf(collapsed.rim[r], even, collapsed.rimDegree[r], false, v, &row->rim[r], nullptr, nullptr);
  }
  RowOf(collapsed.transmission, even, kTransmissionFitDegree, false, v, &row->transmission,
        nullptr, nullptr);
  for (int k = 0; k < 2; ++k) {
    RowOf(collapsed.incidence[k], even, kTransmissionFitDegree, false, v, &row->incidence[k],
          nullptr, nullptr);
    row->reflection[k] = collapsed.reflection[k];
  }
  row->tail = collapsed.tail;
  row->tailRim = collapsed.tailRim;
  if (collapsed.tail != nullptr) {
    RowOf(collapsed.turnX, odd, d, true, v, &row->turnX, &row->dTXdu, &row->dTXdv);
    RowOf(collapsed.turnY, even, d, false, v, &row->turnY, &row->dTYdu, &row->dTYdv);
  }
  row->grazing = collapsed.grazing;
  row->rootPower = collapsed.rootPower;
  if (collapsed.grazing) {
    RowOf(collapsed.radicand, even, d, false, v, &row->radicand, &row->dMdu, &row->dMdv);
    RowOf(collapsed.rootX, odd, d - 2, true, v, &row->rootX, &row->dRXdu, &row->dRXdv);
    RowOf(collapsed.rootY, even, d - 2, false, v, &row->rootY, &row->dRYdu, &row->dRYdv);
    RowOf(collapsed.rootT, even, kTransmissionFitDegree - 2, false, v, &row->rootT, nullptr,
          nullptr);
  }
  row->quotient = collapsed.quotient;
  if (collapsed.quotient) {
    RowOf(collapsed.denominatorX, even, kQuotientDegree, false, v, &row->denominatorX, &row->dDXdu,
          &row->dDXdv);
    RowOf(collapsed.denominatorY, even, kQuotientDegree, false, v, &row->denominatorY, &row->dDYdu,
          &row->dDYdv);
  }
}

namespace {

// A row polynomial at n points, whose u and u^2 are given: Horner's rule a
// coefficient at a time over all the points.
void RowValues(const RowPolynomial& row, const double* u, const double* w, int n, double* out) {
  const double top = row.count > 0 ? row.c[row.count - 1] : 0.0;
  for (int i = 0; i < n; ++i) {
    out[i] = top;
  }
  for (int k = row.count - 2; k >= 0; --k) {
    const double c = row.c[k];
    for (int i = 0; i < n; ++i) {
      out[i] = out[i] * w[i] + c;
    }
  }
  if (row.odd) {
    for (int i = 0; i < n; ++i) {
      out[i] *= u[i];
    }
  }
}

void Scale(double factor, int n, double* values) {
  for (int i = 0; i < n; ++i) {
    values[i] *= factor;
  }
}

// A grazing row's roots s (root[]) and ln T's root term added to *lnT, the
// face's own fall ln s with it (see GhostFitPiece).
void GrazingTransmission(const GhostRow& row, const double* u, const double* w, int n,
                         double* root, double* lnT) {
  double q[kMaxRowPoints];
  RowValues(row.radicand, u, w, n, root);
  RowValues(row.rootT, u, w, n, q);
  for (int i = 0; i < n; ++i) {
    root[i] = std::sqrt(std::max(0.0, root[i]));
    lnT[i] += root[i] * q[i] + row.rootPower * std::log(std::max(root[i], kGrazingLeastRoot));
  }
}

// A grazing row's root terms of the landing, and of its partial derivatives
// in the scaled (u, v): d(s Q) = s dQ + Q dm / (2 s).
void AddGrazingLanding(const GhostRow& row, const double* u, const double* w, int n,
                       const double* root, GhostRowPoints* points) {
  double mu[kMaxRowPoints], mv[kMaxRowPoints], q[kMaxRowPoints], qu[kMaxRowPoints],
      qv[kMaxRowPoints];
  RowValues(row.dMdu, u, w, n, mu);
  RowValues(row.dMdv, u, w, n, mv);
  const RowPolynomial* const terms[2][3] = {{&row.rootX, &row.dRXdu, &row.dRXdv},
                                            {&row.rootY, &row.dRYdu, &row.dRYdv}};
  double* const out[2][3] = {{points->landingX, points->dXdx, points->dXdy},
                             {points->landingY, points->dYdx, points->dYdy}};
  for (int k = 0; k < 2; ++k) {
    RowValues(*terms[k][0], u, w, n, q);
    RowValues(*terms[k][1], u, w, n, qu);
    RowValues(*terms[k][2], u, w, n, qv);
    for (int i = 0; i < n; ++i) {
      const double s = root[i], half = 0.5 / std::max(s, kGrazingLeastRoot);
      out[k][0][i] += s * q[i];
      out[k][1][i] += s * qu[i] + q[i] * mu[i] * half;
      out[k][2][i] += s * qv[i] + q[i] * mv[i] * half;
    }
  }
}

// A tailed row (see GhostFitChannel::tailed): its turn's point and direction
// at each point, traced through the tail; the landing and, by forward
// differences along the turn's partial derivatives, its Jacobian; the tail
// faces' share multiplied into the transmission; the edge into its rim.
void TailRow(const GhostRow& row, const double* u, const double* w, int n, bool landing,
             GhostRowPoints* points) {
  static thread_local double state[3][4][kMaxRowPoints];  // the turn, and its partials along u and v
  const RowPolynomial* const rows[3][4] = {{&row.landingX, &row.landingY, &row.turnX, &row.turnY},
                                           {&row.dXdu, &row.dYdu, &row.dTXdu, &row.dTYdu},
                                           {&row.dXdv, &row.dYdv, &row.dTXdv, &row.dTYdv}};
  for (int a = 0; a < (landing ? 3 : 1); ++a) {
    for (int k = 0; k < 4; ++k) RowValues(*rows[a][k], u, w, n, state[a][k]);
  }
  const double inverse = row.inverseScale / kTailStep;
  for (int i = 0; i < n; ++i) {
    double X = 0.0, Y = 0.0, passed = 1.0;
    const double least = FollowGhostTail(*row.tail, state[0][0][i], state[0][1][i], state[0][2][i], state[0][3][i],
                                         &X, &Y, &passed);
    points->transmission[i] *= passed;
    if (row.tailRim >= 0) points->rim[row.tailRim][i] = (1.0 - least) / (1.0 - kTailFloor);
    if (!landing) continue;
    points->landingX[i] = X;
    points->landingY[i] = Y;
    double* const jacobian[2][2] = {{points->dXdx, points->dYdx}, {points->dXdy, points->dYdy}};
    for (int a = 1; a < 3; ++a) {
      double X1 = 0.0, Y1 = 0.0, unused = 1.0;
      FollowGhostTail(*row.tail, state[0][0][i] + kTailStep * state[a][0][i],
                      state[0][1][i] + kTailStep * state[a][1][i], state[0][2][i] + kTailStep * state[a][2][i],
                      state[0][3][i] + kTailStep * state[a][3][i], &X1, &Y1, &unused);
      jacobian[a - 1][0][i] = (X1 - X) * inverse;
      jacobian[a - 1][1][i] = (Y1 - Y) * inverse;
    }
  }
}

// A quotient row's landing N / D from its numerator (the landing so far)
// and its partial derivatives in the scaled (u, v): d(N / D) = (dN - (N / D) dD) / D.
void DivideRowLanding(const GhostRow& row, const double* u, const double* w, int n,
                      GhostRowPoints* points) {
  double d[kMaxRowPoints], du[kMaxRowPoints], dv[kMaxRowPoints];
  const RowPolynomial* const terms[2][3] = {{&row.denominatorX, &row.dDXdu, &row.dDXdv},
                                            {&row.denominatorY, &row.dDYdu, &row.dDYdv}};
  double* const out[2][3] = {{points->landingX, points->dXdx, points->dXdy},
                             {points->landingY, points->dYdx, points->dYdy}};
  for (int k = 0; k < 2; ++k) {
    RowValues(*terms[k][0], u, w, n, d);
    RowValues(*terms[k][1], u, w, n, du);
    RowValues(*terms[k][2], u, w, n, dv);
    for (int i = 0; i < n; ++i) {
      const bool held = d[i] > kQuotientLeastDenominator;  // else a constant (see DenominatorAt)
      const double inverse = 1.0 / (held ? d[i] : kQuotientLeastDenominator);
      out[k][0][i] *= inverse;
      out[k][1][i] = (out[k][1][i] - (held ? out[k][0][i] * du[i] : 0.0)) * inverse;
      out[k][2][i] = (out[k][2][i] - (held ? out[k][0][i] * dv[i] : 0.0)) * inverse;
    }
  }
}

// A quotient row's stop crossings over its D_Y.
void DivideRowStops(const GhostRow& row, const double* u, const double* w, int n,
                    GhostRowPoints* points) {
  double d[kMaxRowPoints];
  RowValues(row.denominatorY, u, w, n, d);
  for (int i = 0; i < n; ++i) {
    d[i] = 1.0 / std::max(d[i], kQuotientLeastDenominator);
  }
  for (int k = 0; k < row.crossingCount; ++k) {
    for (int i = 0; i < n; ++i) {
      points->stopX[k][i] *= d[i];
      points->stopY[k][i] *= d[i];
    }
  }
}

}  // namespace

void EvaluateGhostRowPoints(const GhostRow& row, const double* x, int n, bool landing,
                            GhostRowPoints* points) {
  double u[kMaxRowPoints], w[kMaxRowPoints];
  n = std::clamp(n, 0, kMaxRowPoints);
  for (int i = 0; i < n; ++i) {
    u[i] = x[i] * row.inverseScale;
    w[i] = u[i] * u[i];
  }
  points->count = n;
  for (int k = 0; k < row.crossingCount; ++k) {
    RowValues(row.stopX[k], u, w, n, points->stopX[k]);
    RowValues(row.stopY[k], u, w, n, points->stopY[k]);
  }
  for (int r = 0; r < row.rimCount; ++r) {
    RowValues(row.rim[r], u, w, n, points->rim[r]);
  }
  if (row.quotient) {
    DivideRowStops(row, u, w, n, points);
  }
  // The other faces' share, then the two reflectances at their angles, as
  // EvaluateGhostClips takes them.
  double first[kMaxRowPoints], second[kMaxRowPoints];
  RowValues(row.transmission, u, w, n, points->transmission);
  RowValues(row.incidence[0], u, w, n, first);
  RowValues(row.incidence[1], u, w, n, second);
  double root[kMaxRowPoints];
  if (row.grazing) {
    GrazingTransmission(row, u, w, n, root, points->transmission);
  }
  for (int i = 0; i < n; ++i) {
    points->transmission[i] = std::exp(points->transmission[i]) *
                              ReflectanceAt(*row.reflection[0], first[i]) *
                              ReflectanceAt(*row.reflection[1], second[i]);
  }
  if (row.tail != nullptr) {
    TailRow(row, u, w, n, landing, points);
    return;
  }
  if (!landing) {
    return;
  }
  RowValues(row.landingX, u, w, n, points->landingX);
  RowValues(row.landingY, u, w, n, points->landingY);
  RowValues(row.dXdu, u, w, n, points->dXdx);
  RowValues(row.dXdv, u, w, n, points->dXdy);
  RowValues(row.dYdu, u, w, n, points->dYdx);
  RowValues(row.dYdv, u, w, n, points->dYdy);
  if (row.grazing) {
    AddGrazingLanding(row, u, w, n, root, points);
  }
  if (row.quotient) {
    DivideRowLanding(row, u, w, n, points);
  }
  Scale(row.inverseScale, n, points->dXdx);
  Scale(row.inverseScale, n, points->dXdy);
  Scale(row.inverseScale, n, points->dYdx);
  Scale(row.inverseScale, n, points->dYdy);
}
