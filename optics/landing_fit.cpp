/*
 * Fits the higher-order terms that the paraxial formulas leave out, by comparing them with exactly
 * traced rays. Both fits work on scaled variables, gather normal equations ray by ray, refuse an
 * ill-conditioned system by leaving its terms at 0, and finally divide the scales out so that
 * callers can pass plain millimetres and slopes. FitLandingTerms serves several targets from one
 * set of rays and solves each with Solve, while FitLightTerms first searches for chief rays and
 * solves its two unknowns directly. LandingAt and LandingPerHeight evaluate the fitted polynomial.
 */
#include "optics/landing_fit.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kGridHeights = kLandingGridHeights;
constexpr int kGridSlopes = kLandingGridSlopes;
constexpr int kN = kLandingTermCount;

// The terms' basis at a ray scaled to the grid (heights and slopes in -1..1).
void Basis(double y, double t, double out[kN]) {
  out[0] = y * y * y;
  out[1] = y * y * t;
  out[2] = y * t * t;
  out[3] = t * t * t;
}

// The normal equations of one target's least squares.
struct Normal {
  // Sums of basis products over the rays; they must start at zero because the fit only adds to
  // them.
  double m[kN][kN];
  double v[kN];
};

// Solves the normal equations `m` x = `v` by elimination with partial
// pivoting. False when they are singular.
bool Solve(double m[kN][kN], double v[kN], double x[kN]) {
  // Works in place, so `m` and `v` hold the reduced system afterwards and cannot be solved again.
  for (int col = 0; col < kN; ++col) {
    int pivot = col;
    for (int row = col + 1; row < kN; ++row) {
      if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
    }
    // The threshold is relative to the first column's pivot, so it follows the size of the sums.
    // Written as a negated comparison, it also refuses an all-zero matrix and a NaN pivot.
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
  // A NaN in `v` alone passes the pivot test and only shows up here, in the solution.
  for (int k = 0; k < kN; ++k) {
    if (!std::isfinite(x[k])) return false;
  }
  return true;
}

constexpr int kChiefRays = 8;
constexpr int kChiefSteps = 12;

// The chief ray at `slope`: the entrance height whose ray crosses the stop at
// its centre, by secant steps from the axis. False when it cannot be found.
bool ChiefLanding(const Lens& lens, const RealRoute& route, double slope, double* height) {
  RealLanding landing;
  double y0 = 0.0, y1 = 1e-3;
  if (TraceRealRay(lens, route, y0, slope, &landing) != RealFate::Landed ||
      landing.stopCrossings == 0) {
    return false;
  }
  // The function whose root is sought: the ray's height at its first crossing of the stop, 0 at
  // the centre.
  double f0 = landing.stopHeights[0];
  for (int step = 0; step < kChiefSteps; ++step) {
    if (TraceRealRay(lens, route, y1, slope, &landing) != RealFate::Landed) {
      return false;
    }
    const double f1 = landing.stopHeights[0];
    // Equal values would make the secant step divide by zero, so the search ends here too, and
    // succeeds only if the height is already within 1e-9 of the centre.
    if (std::fabs(f1) < 1e-12 || f1 == f0) {
      *height = landing.height;
      return std::fabs(f1) < 1e-9;
    }
    const double next = y1 - f1 * (y1 - y0) / (f1 - f0);
    y0 = y1;
    f0 = f1;
    y1 = next;
  }
  return false;
}

}  // namespace

void FitLightTerms(const Lens& lens, double wavelengthNm, double imageDistance, double efl,
                   double maxSlope, double terms[kLightTermCount]) {
  const RealRoute direct = {-1, -1, wavelengthNm, imageDistance};
  double m00 = 0.0, m01 = 0.0, m11 = 0.0, v0 = 0.0, v1 = 0.0;
  int used = 0;
  for (int j = 1; j <= kChiefRays; ++j) {
    const double ts = static_cast<double>(j) / kChiefRays;
    const double t = ts * maxSlope;
    double height = 0.0;
    if (!ChiefLanding(lens, direct, t, &height)) {
      continue;
    }
    // Only what the held linear term leaves over is fitted.
    const double residual = height - efl * t;
    const double b0 = ts * ts * ts, b1 = b0 * ts * ts;
    m00 += b0 * b0;
    m01 += b0 * b1;
    m11 += b1 * b1;
    v0 += b0 * residual;
    v1 += b1 * residual;
    ++used;
  }
  const double det = m00 * m11 - m01 * m01;
  terms[0] = terms[1] = 0.0;
  // At least 4 of the 8 chief rays must be found. The determinant is compared with the product of
  // the diagonal, which makes the test independent of the sums' size.
  if (used < 2 * kLightTermCount || !(std::fabs(det) > 1e-12 * m00 * m11)) {
    return;
  }
  // With ts = t / maxSlope, the fitted factors belong to ts^3 and ts^5, so they are divided by
  // maxSlope^3 and maxSlope^5.
  const double s3 = maxSlope * maxSlope * maxSlope;
  terms[0] = (v0 * m11 - v1 * m01) / det / s3;
  terms[1] = (v1 * m00 - v0 * m01) / det / (s3 * maxSlope * maxSlope);
}

double LandingAt(double a, double b, const double terms[kLandingTermCount], double y, double t) {
  // Nested in y to save multiplications; expanded, it is the polynomial given in the header.
  return a * y + b * t + ((terms[0] * y + terms[1] * t) * y + terms[2] * t * t) * y +
         terms[3] * t * t * t;
}

double LandingPerHeight(double a, const double terms[kLandingTermCount], double y, double t) {
  return a + (3.0 * terms[0] * y + 2.0 * terms[1] * t) * y + terms[2] * t * t;
}

int FitLandingTerms(const Lens& lens, const RealRoute& route, const LandingTarget* targets,
                    int count, const LandingGrid& grid) {
  Normal normal[kMaxLandingFits] = {};
  int used = 0;
  for (int j = 0; j < kGridSlopes; ++j) {
    const double ts = static_cast<double>(j) / (kGridSlopes - 1);
    // A slope whose height range is empty or NaN adds no rays; the other slopes still count.
    if (!(grid.high[j] > grid.low[j])) {
      continue;
    }
    for (int i = 0; i < kGridHeights; ++i) {
      const double share = static_cast<double>(i) / (kGridHeights - 1);
      const double y = grid.low[j] + share * (grid.high[j] - grid.low[j]);
      const double ys = y / grid.maxHeight;
      const double t = ts * grid.maxSlope;
      RealLanding landing;
      if (TraceRealRay(lens, route, y, t, &landing) != RealFate::Landed) {
        continue;
      }
      double phi[kN];
      Basis(ys, ts, phi);
      for (int f = 0; f < count; ++f) {
        const LandingTarget& target = targets[f];
        const int k = target.crossing;
        // A ray that lacks the wanted crossing gives NaN, which spoils only this target's `v`.
        // Solve then fails for it and its terms become 0, while the other targets keep their fits.
        const double height = k < 0 ? landing.height
                              : k < landing.stopCrossings ? landing.stopHeights[k] : NAN;
        const double residual = height - target.a * y - target.b * t;
        for (int r = 0; r < kN; ++r) {
          for (int c = 0; c < kN; ++c) normal[f].m[r][c] += phi[r] * phi[c];
          normal[f].v[r] += phi[r] * residual;
        }
      }
      ++used;
    }
  }
  const double h = grid.maxHeight;
  const double s = grid.maxSlope;
  // Undoes the scaling of Basis. With h = 20 and s = 0.5 the y^2 t term has scale 200, so a solved
  // 2 becomes 0.01.
  const double scale[kN] = {h * h * h, h * h * s, h * s * s, s * s * s};
  // Asks for twice as many rays as unknowns: 8 of the grid's 45.
  bool solved = used >= 2 * kN;
  for (int f = 0; f < count; ++f) {
    double x[kN] = {};
    const bool fitted = solved && Solve(normal[f].m, normal[f].v, x);
    for (int k = 0; k < kN; ++k) {
      targets[f].terms[k] = fitted ? x[k] / scale[k] : 0.0;
    }
  }
  // A target whose own solve failed does not change this count; 0 means too few rays landed.
  return solved ? used : 0;
}
