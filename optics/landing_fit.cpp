#include "optics/landing_fit.h"

#include <cmath>

namespace {

constexpr int kGridHeights = 11;
constexpr int kGridSlopes = 6;
constexpr int kN = kLandingTermCount;

// The terms' basis at a ray scaled to the grid (heights and slopes in -1..1).
void Basis(double y, double t, double out[kN]) {
  out[0] = y * y * y;
  out[1] = y * y * t;
  out[2] = y * t * t;
  out[3] = t * t * t;
}

// Solves the normal equations `m` x = `v` by elimination with partial
// pivoting. False when they are singular.
bool Solve(double m[kN][kN], double v[kN], double x[kN]) {
  for (int col = 0; col < kN; ++col) {
    int pivot = col;
    for (int row = col + 1; row < kN; ++row) {
      if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
    }
    if (!(std::fabs(m[pivot][col]) > 1e-12 * std::fabs(m[0][0]))) {
      return false;
    }
    for (int k = 0; k < kN; ++k) std::swap(m[col][k], m[pivot][k]);
    std::swap(v[col], v[pivot]);
    for (int row = col + 1; row < kN; ++row) {
      const double f = m[row][col] / m[col][col];
      for (int k = col; k < kN; ++k) m[row][k] -= f * m[col][k];
      v[row] -= f * v[col];
    }
  }
  for (int row = kN - 1; row >= 0; --row) {
    double sum = v[row];
    for (int k = row + 1; k < kN; ++k) sum -= m[row][k] * x[k];
    x[row] = sum / m[row][row];
  }
  for (int k = 0; k < kN; ++k) {
    if (!std::isfinite(x[k])) return false;
  }
  return true;
}

}  // namespace

double LandingAt(double a, double b, const double terms[kLandingTermCount], double y, double t) {
  return a * y + b * t + ((terms[0] * y + terms[1] * t) * y + terms[2] * t * t) * y +
         terms[3] * t * t * t;
}

int FitLandingTerms(const Lens& lens, const RealRoute& route, double a, double b,
                    const LandingGrid& grid, double terms[kLandingTermCount]) {
  double m[kN][kN] = {};
  double v[kN] = {};
  int used = 0;
  for (int j = 0; j < kGridSlopes; ++j) {
    const double ts = static_cast<double>(j) / (kGridSlopes - 1);
    for (int i = 0; i < kGridHeights; ++i) {
      const double ys = -1.0 + 2.0 * i / (kGridHeights - 1);
      const double y = ys * grid.maxHeight;
      const double t = ts * grid.maxSlope;
      RealLanding landing;
      if (TraceRealRay(lens, route, y, t, &landing) != RealFate::Landed) {
        continue;
      }
      double phi[kN];
      Basis(ys, ts, phi);
      const double residual = landing.height - a * y - b * t;
      for (int r = 0; r < kN; ++r) {
        for (int c = 0; c < kN; ++c) m[r][c] += phi[r] * phi[c];
        v[r] += phi[r] * residual;
      }
      ++used;
    }
  }
  double x[kN] = {};
  if (used < 2 * kN || !Solve(m, v, x)) {
    for (int k = 0; k < kN; ++k) terms[k] = 0.0;
    return 0;
  }
  const double h = grid.maxHeight;
  const double s = grid.maxSlope;
  terms[0] = x[0] / (h * h * h);
  terms[1] = x[1] / (h * h * s);
  terms[2] = x[2] / (h * s * s);
  terms[3] = x[3] / (s * s * s);
  return used;
}
