#include "tests/optics/exact_ghosts.h"

#include <algorithm>
#include <memory>
#include <cmath>

namespace trace {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCoarseSide = 64;

double StopSemiDiameter(const Lens& lens) {
  for (int k = 0; k < lens.count; ++k) {
    if (lens.surfaces[k].stop) return 0.5 * lens.surfaces[k].diameter;
  }
  return 0.0;
}

std::vector<TracedRay> TraceBox(const TraceSetup& setup, Path path, double theta, double x0, double y0,
                                double step, int side) {
  std::vector<TracedRay> rays(static_cast<size_t>(side) * side);
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      rays[j * side + i] = TraceRay(setup, path, x0 + (i + 0.5) * step, y0 + (j + 0.5) * step, theta);
    }
  }
  return rays;
}

// Which side of the line a-b the point p lies: twice the signed area.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Marks the cells of `mask` whose centres lie in the triangle (x, y), where
// the weights w interpolated there reach `threshold` (w null: everywhere).
void MarkTriangle(const double* x, const double* y, const double* w, double threshold, ImageMask* mask) {
  const double lowX = std::min({x[0], x[1], x[2]}), highX = std::max({x[0], x[1], x[2]});
  const double lowY = std::min({y[0], y[1], y[2]}), highY = std::max({y[0], y[1], y[2]});
  const int i0 = std::max(0, static_cast<int>(std::floor((lowX - mask->x0) / mask->cell)));
  const int i1 = std::min(mask->side - 1, static_cast<int>(std::floor((highX - mask->x0) / mask->cell)));
  const int j0 = std::max(0, static_cast<int>(std::floor((lowY - mask->y0) / mask->cell)));
  const int j1 = std::min(mask->side - 1, static_cast<int>(std::floor((highY - mask->y0) / mask->cell)));
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      const double px = mask->x0 + (i + 0.5) * mask->cell, py = mask->y0 + (j + 0.5) * mask->cell;
      const double e0 = Edge(x[0], y[0], x[1], y[1], px, py);
      const double e1 = Edge(x[1], y[1], x[2], y[2], px, py);
      const double e2 = Edge(x[2], y[2], x[0], y[0], px, py);
      if (!((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))) continue;
      const double sum = e0 + e1 + e2;
      // Barycentric: e1 / sum belongs to corner 0, e2 / sum to corner 1, e0 / sum to corner 2.
      const bool heavy = w == nullptr || (sum != 0.0 && (e1 * w[0] + e2 * w[1] + e0 * w[2]) / sum >= threshold);
      if (heavy) mask->on[j * mask->side + i] = 1;
    }
  }
}

}  // namespace

LensFigures FiguresOf(const Lens& lens) {
  const TracedFocus focus = TraceFocus(lens, kChannelNm[kGreenChannel]);
  return {focus.efl, focus.bfd, focus.pupilRadius, focus.efl / (2.0 * focus.pupilRadius),
          kViewFocalPixels / focus.efl};
}

std::vector<Path> GhostPaths(const Lens& lens) {
  std::vector<Path> paths;
  for (int back = 0; back < lens.count; ++back) {
    for (int front = 0; front < back; ++front) {
      if (!lens.surfaces[back].stop && !lens.surfaces[front].stop) paths.push_back({back, front});
    }
  }
  return paths;
}

TraceSetup ChannelSetup(const Lens& lens, int channel, double fnumber, double irisTurn) {
  TraceSetup setup = MakeSetup(lens, kChannelNm[channel], kChannelNm[kGreenChannel]);
  const double full = FiguresOf(lens).fullFNumber;
  const double ratio = fnumber <= full ? 1.0 : (full / fnumber) * (full / fnumber);
  setup.iris = OpenIris(lens.blades, lens.roundness, lens.rotation, StopSemiDiameter(lens), ratio);
  setup.irisTurn = irisTurn;
  return setup;
}

GhostGrid TraceGhostGrid(const TraceSetup& setup, Path path, double theta, int side) {
  const double a = 0.5 * setup.lens.surfaces[0].diameter;
  const double coarse = 2.0 * a / kCoarseSide;
  const std::vector<TracedRay> rays = TraceBox(setup, path, theta, -a, -a, coarse, kCoarseSide);
  int lowI = kCoarseSide, highI = -1, lowJ = kCoarseSide, highJ = -1;
  for (int j = 0; j < kCoarseSide; ++j) {
    for (int i = 0; i < kCoarseSide; ++i) {
      if (rays[j * kCoarseSide + i].fate != Fate::Kept) continue;
      lowI = std::min(lowI, i), highI = std::max(highI, i);
      lowJ = std::min(lowJ, j), highJ = std::max(highJ, j);
    }
  }
  GhostGrid grid{-a, -a, 2.0 * a / side, side, {}};
  if (highI >= 0) {
    // The survivors' cells with one cell's margin, as a square.
    const double x0 = -a + (lowI - 1) * coarse, x1 = -a + (highI + 2) * coarse;
    const double y0 = -a + (lowJ - 1) * coarse, y1 = -a + (highJ + 2) * coarse;
    const double span = std::min(2.0 * a, std::max(x1 - x0, y1 - y0));
    grid.x0 = std::clamp(0.5 * (x0 + x1) - 0.5 * span, -a, a - span);
    grid.y0 = std::clamp(0.5 * (y0 + y1) - 0.5 * span, -a, a - span);
    grid.step = span / side;
  }
  grid.rays = TraceBox(setup, path, theta, grid.x0, grid.y0, grid.step, side);
  return grid;
}

GhostStats StatsOf(const GhostGrid& grid, double pupilRadius) {
  GhostStats stats{};
  double sumT = 0.0, sumX = 0.0, sumY = 0.0;
  stats.extent[0] = stats.extent[2] = HUGE_VAL;
  stats.extent[1] = stats.extent[3] = -HUGE_VAL;
  for (const TracedRay& ray : grid.rays) {
    if (ray.fate != Fate::Kept) continue;
    ++stats.rays;
    sumT += ray.transmission;
    sumX += ray.landing.x;
    sumY += ray.landing.y;
    stats.extent[0] = std::min(stats.extent[0], ray.landing.x);
    stats.extent[1] = std::max(stats.extent[1], ray.landing.x);
    stats.extent[2] = std::min(stats.extent[2], ray.landing.y);
    stats.extent[3] = std::max(stats.extent[3], ray.landing.y);
  }
  stats.lit = stats.rays > 0;
  if (!stats.lit) return stats;
  stats.flux = sumT * grid.step * grid.step / (kPi * pupilRadius * pupilRadius);
  stats.centre[0] = sumX / stats.rays;
  stats.centre[1] = sumY / stats.rays;
  const double width = std::max(stats.extent[1] - stats.extent[0], 1e-12);
  const double height = std::max(stats.extent[3] - stats.extent[2], 1e-12);
  stats.binSize[0] = width / kHistogramSide;
  stats.binSize[1] = height / kHistogramSide;
  std::vector<int> bins(kHistogramSide * kHistogramSide, 0);
  for (const TracedRay& ray : grid.rays) {
    if (ray.fate != Fate::Kept) continue;
    const int i = std::min(kHistogramSide - 1, static_cast<int>((ray.landing.x - stats.extent[0]) / stats.binSize[0]));
    const int j = std::min(kHistogramSide - 1, static_cast<int>((ray.landing.y - stats.extent[2]) / stats.binSize[1]));
    ++bins[j * kHistogramSide + i];
  }
  const auto fullest = std::max_element(bins.begin(), bins.end());
  const long lit = std::count_if(bins.begin(), bins.end(), [](int n) { return n > 0; });
  stats.peak = *fullest / (static_cast<double>(stats.rays) / static_cast<double>(lit));
  const int at = static_cast<int>(fullest - bins.begin());
  stats.peakAt[0] = stats.extent[0] + (at % kHistogramSide + 0.5) * stats.binSize[0];
  stats.peakAt[1] = stats.extent[2] + (at / kHistogramSide + 0.5) * stats.binSize[1];
  return stats;
}

ImageMask EmptyMask(double xMin, double xMax, double yMin, double yMax, int side) {
  const double span = std::max(xMax - xMin, yMax - yMin) * (1.0 + 1e-9) + 1e-12;
  return {0.5 * (xMin + xMax) - 0.5 * span, 0.5 * (yMin + yMax) - 0.5 * span, span / side, side,
          std::vector<unsigned char>(static_cast<size_t>(side) * side, 0)};
}

void MarkCells(const double* xs, const double* ys, const bool* alive, int side, ImageMask* mask) {
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      const int c[4] = {j * side + i, j * side + i + 1, (j + 1) * side + i + 1, (j + 1) * side + i};
      if (!(alive[c[0]] && alive[c[1]] && alive[c[2]] && alive[c[3]])) continue;
      const double ax[3] = {xs[c[0]], xs[c[1]], xs[c[2]]}, ay[3] = {ys[c[0]], ys[c[1]], ys[c[2]]};
      const double bx[3] = {xs[c[0]], xs[c[2]], xs[c[3]]}, by[3] = {ys[c[0]], ys[c[2]], ys[c[3]]};
      MarkTriangle(ax, ay, nullptr, 0.0, mask);
      MarkTriangle(bx, by, nullptr, 0.0, mask);
    }
  }
}

void MarkGrid(const GhostGrid& grid, ImageMask* mask) {
  const size_t n = grid.rays.size();
  std::vector<double> xs(n), ys(n);
  std::unique_ptr<bool[]> alive(new bool[n]);
  for (size_t k = 0; k < n; ++k) {
    alive[k] = grid.rays[k].fate == Fate::Kept;
    xs[k] = grid.rays[k].landing.x;
    ys[k] = grid.rays[k].landing.y;
  }
  MarkCells(xs.data(), ys.data(), alive.get(), grid.side, mask);
}

void MarkWeightedCells(const double* xs, const double* ys, const double* weights, int side,
                       double threshold, ImageMask* mask) {
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      const int c[4] = {j * side + i, j * side + i + 1, (j + 1) * side + i + 1, (j + 1) * side + i};
      const int triangles[2][3] = {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
      for (const auto& t : triangles) {
        const double x[3] = {xs[t[0]], xs[t[1]], xs[t[2]]}, y[3] = {ys[t[0]], ys[t[1]], ys[t[2]]};
        const double w[3] = {weights[t[0]], weights[t[1]], weights[t[2]]};
        if (std::max({w[0], w[1], w[2]}) >= threshold) MarkTriangle(x, y, w, threshold, mask);
      }
    }
  }
}

double Overlap(const ImageMask& a, const ImageMask& b) {
  long both = 0, either = 0;
  for (size_t k = 0; k < a.on.size(); ++k) {
    both += a.on[k] && b.on[k];
    either += a.on[k] || b.on[k];
  }
  return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

}  // namespace trace
