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
  for (int k = 0; k < g.crossingCount; ++k) {
    point->stopX[k] = Sum(g.stopX[k], bases.collapsed[1], g.degree, p);
    point->stopY[k] = Sum(g.stopY[k], bases.collapsed[0], g.degree, p);
  }
  for (int r = 0; r < g.rimCount; ++r) {
    point->rim[r] = Sum(g.rim[r], bases.collapsed[0], kClipFitDegree, p);
  }
  double others = 0.0;
  if (g.grazing) {
    const double s = Root(Sum(g.radicand, bases.collapsed[0], g.degree, p));
    others = std::max(s, kGrazingLeastRoot) *
             std::exp(Sum(g.transmission, bases.collapsed[0], kTransmissionFitDegree, p) +
                      s * Sum(g.rootT, bases.collapsed[0], kTransmissionFitDegree - 2, p));
  } else {
    others = std::exp(Sum(g.transmission, bases.collapsed[0], kTransmissionFitDegree, p));
  }
  const double first = ReflectanceAt(*g.reflection[0], Sum(g.incidence[0], bases.collapsed[0], kTransmissionFitDegree, p));
  const double second = ReflectanceAt(*g.reflection[1], Sum(g.incidence[1], bases.collapsed[0], kTransmissionFitDegree, p));
  point->transmission = others * first * second;
}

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

// The piece of `fit` that holds t.
int PieceAt(const GhostFitChannel& fit, double t) {
  int piece = 0;
  while (piece + 1 < fit.pieceCount && t > fit.pieces[piece].tHigh) {
    ++piece;
  }
  return piece;
}

// Whether `fit`'s inner fits serve at t through an opening of largest edge
// radius `openingRadius` (mm).
bool InnerServes(const GhostFitSystem& system, const GhostFitChannel& fit, double t,
                 double openingRadius) {
  return fit.hasInner && openingRadius <= system.innerReach && t <= fit.inner.tHigh;
}

}  // namespace

int GhostPartCount(const GhostFitSystem& system, int ghost, int channel, double t,
                   double openingRadius) {
  const GhostFitChannel& fit = system.ghosts[ghost].channels[channel];
  const bool split = fit.fitted && fit.outerPiece[PieceAt(fit, t)] >= 0;
  return split && !InnerServes(system, fit, t, openingRadius) ? 2 : 1;
}

bool GhostLeftOut(const GhostFitSystem& system, int ghost, int channel, double t) {
  const GhostFitChannel& fit = system.ghosts[ghost].channels[channel];
  return fit.fitted && fit.dropped[PieceAt(fit, t)];
}

bool CollapseGhost(const GhostFitSystem& system, int ghost, int channel, double t,
                   CollapsedGhost* collapsed, int part, double openingRadius) {
  const GhostFitChannel& fit = system.ghosts[ghost].channels[channel];
  if (!fit.fitted || !(t >= 0.0) || t > system.maxTan) {
    return false;
  }
  const int piece = PieceAt(fit, t);
  const bool inner = InnerServes(system, fit, t, openingRadius);
  if (fit.dropped[piece] || (part != 0 && (part != 1 || fit.outerPiece[piece] < 0 || inner))) {
    return false;
  }
  const GhostFitPiece& p = inner      ? fit.inner
                           : part == 0 ? fit.pieces[piece]
                                       : system.splits[fit.outerPiece[piece]];
  double tPowers[kPowers];
  tPowers[0] = 1.0;
  for (int k = 1; k < kPowers; ++k) {
    tPowers[k] = tPowers[k - 1] * t / system.maxTan;
  }
  const Bases& b = TheBases();
  collapsed->degree = p.degree;
  collapsed->scale = inner ? fit.innerScale : fit.scale;
  collapsed->domain = inner ? fit.innerDomain : fit.domain;
  collapsed->crossingCount = fit.crossingCount;
  collapsed->rimCount = fit.rimCount;
  Collapse(p.landingX, b.fit[1][1], p.degree, tPowers, &collapsed->landingX);
  Collapse(p.landingY, b.fit[0][1], p.degree, tPowers, &collapsed->landingY);
  for (int k = 0; k < fit.crossingCount; ++k) {
    Collapse(p.stopX[k], b.fit[1][1], p.degree, tPowers, &collapsed->stopX[k]);
    Collapse(p.stopY[k], b.fit[0][1], p.degree, tPowers, &collapsed->stopY[k]);
  }
  for (int r = 0; r < fit.rimCount; ++r) {
    Collapse(p.rim[r], b.fit[0][0], kClipFitDegree, tPowers, &collapsed->rim[r]);
  }
  Collapse(p.transmission, b.fit[0][0], kTransmissionFitDegree, tPowers,
           &collapsed->transmission);
  for (int k = 0; k < 2; ++k) {
    Collapse(p.incidence[k], b.fit[0][0], kTransmissionFitDegree, tPowers, &collapsed->incidence[k]);
    collapsed->reflection[k] = &fit.reflection[k];
  }
  collapsed->grazing = p.grazing;
  if (p.grazing) {
    Collapse(p.radicand, b.fit[0][0], p.degree, tPowers, &collapsed->radicand);
    Collapse(p.rootX, b.fit[1][1], p.degree - 2, tPowers, &collapsed->rootX);
    Collapse(p.rootY, b.fit[0][1], p.degree - 2, tPowers, &collapsed->rootY);
    Collapse(p.rootT, b.fit[0][0], kTransmissionFitDegree - 2, tPowers, &collapsed->rootT);
  }
  return true;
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

// The landing's Jacobian by the chain rule: d/dx = (1 / scale) d/du.
void EvaluateGhost(const CollapsedGhost& collapsed, double x, double y, GhostPoint* point) {
  const Bases& bases = TheBases();
  Powers p;
  MakePowers(x / collapsed.scale, y / collapsed.scale, &p);
  Clips(collapsed, p, point);
  const int d = collapsed.degree;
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
  if (!collapsed.grazing) {
    return;
  }
  // q = P + s Q: dq = dP + s dQ + Q dm / (2 s).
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
    RowOf(collapsed.rim[r], even, kClipFitDegree, false, v, &row->rim[r], nullptr, nullptr);
  }
  RowOf(collapsed.transmission, even, kTransmissionFitDegree, false, v, &row->transmission,
        nullptr, nullptr);
  for (int k = 0; k < 2; ++k) {
    RowOf(collapsed.incidence[k], even, kTransmissionFitDegree, false, v, &row->incidence[k],
          nullptr, nullptr);
    row->reflection[k] = collapsed.reflection[k];
  }
  row->grazing = collapsed.grazing;
  if (collapsed.grazing) {
    RowOf(collapsed.radicand, even, d, false, v, &row->radicand, &row->dMdu, &row->dMdv);
    RowOf(collapsed.rootX, odd, d - 2, true, v, &row->rootX, &row->dRXdu, &row->dRXdv);
    RowOf(collapsed.rootY, even, d - 2, false, v, &row->rootY, &row->dRYdu, &row->dRYdv);
    RowOf(collapsed.rootT, even, kTransmissionFitDegree - 2, false, v, &row->rootT, nullptr,
          nullptr);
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
    lnT[i] += root[i] * q[i] + std::log(std::max(root[i], kGrazingLeastRoot));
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
  Scale(row.inverseScale, n, points->dXdx);
  Scale(row.inverseScale, n, points->dXdy);
  Scale(row.inverseScale, n, points->dYdx);
  Scale(row.inverseScale, n, points->dYdy);
}
