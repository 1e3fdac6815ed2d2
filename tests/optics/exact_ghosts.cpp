/*
 * Turns traced rays into figures and raster masks that can be compared. TraceGhostGrid traces a
 * coarse pass, narrows the box to the rays that got through and traces again; StatsOf reduces that
 * grid to flux, centre, extent and histogram, and MarkGrid paints its support on an ImageMask.
 * MarkWeightedCells paints a weighted mesh on the same kind of mask through the same triangle
 * routine, so that Overlap can set one against the other. Masks only gain marks, so folded layers
 * count once, and a mask must come from EmptyMask before anything is marked on it.
 */
#include "tests/optics/exact_ghosts.h"

#include <algorithm>
#include <memory>
#include <cmath>

namespace trace {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCoarseSide = 64;

// Takes the first surface flagged as the stop. A lens without one gives 0, and so an iris with a
// housing radius of 0.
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
      // Rays start at cell centres, so each can stand for a whole step x step cell when the flux
      // is summed. The order j * side + i is the one GhostGrid::At reads back.
      rays[j * side + i] = TraceRay(setup, path, x0 + (i + 0.5) * step, y0 + (j + 0.5) * step, theta);
    }
  }
  return rays;
}

// Which side of the line a-b the point p lies: twice the signed area.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A triangle's corners: landing, weight and stop point.
struct Corners {
  // MarkGrid leaves w, sx and sy zero, which is harmless because it asks for neither the weight
  // nor the iris test.
  double x[3], y[3], w[3], sx[3], sy[3];
};

// Marks the cells of `mask` whose centres lie in the triangle `c`, where the
// weights interpolated there reach `threshold` (weighted false: everywhere)
// and the interpolated stop point is inside `iris` (null: anywhere).
void MarkTriangle(const Corners& c, bool weighted, double threshold, const Iris* iris, ImageMask* mask) {
  const double* x = c.x;
  const double* y = c.y;
  const double lowX = std::min({x[0], x[1], x[2]}), highX = std::max({x[0], x[1], x[2]});
  const double lowY = std::min({y[0], y[1], y[2]}), highY = std::max({y[0], y[1], y[2]});
  // The triangle's bounding box is clamped to the raster. A triangle wholly outside leaves i0 > i1
  // or j0 > j1, so the loops don't run.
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
      // Accepts either winding, since a fold turns triangles over. Zero counts as inside, so a
      // centre on an edge shared by two triangles isn't lost between them.
      if (!((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))) continue;
      const double sum = e0 + e1 + e2;
      // A collapsed triangle has no area to divide by, so nothing can be interpolated on it.
      // Without the weight and iris tests no division is needed and the centre may still be
      // marked.
      if (sum == 0.0 && (weighted || iris != nullptr)) continue;
      // Barycentric: e1 / sum belongs to corner 0, e2 / sum to corner 1, e0 / sum to corner 2.
      const auto at = [&](const double* v) { return (e1 * v[0] + e2 * v[1] + e0 * v[2]) / sum; };
      if (weighted && at(c.w) < threshold) continue;
      if (iris != nullptr && !InsideIris(*iris, at(c.sx), at(c.sy))) continue;
      mask->on[j * mask->side + i] = 1;
    }
  }
}

}  // namespace

LensFigures FiguresOf(const Lens& lens) {
  const TracedFocus focus = TraceFocus(lens, kChannelNm[kGreenChannel]);
  // The f-number is the focal length over the pupil's diameter: efl 50 with pupilRadius 12.5 gives
  // 2.
  return {focus.efl, focus.bfd, focus.pupilRadius, focus.efl / (2.0 * focus.pupilRadius),
          kViewFocalPixels / focus.efl};
}

std::vector<Path> GhostPaths(const Lens& lens) {
  std::vector<Path> paths;
  for (int back = 0; back < lens.count; ++back) {
    // Keeping front below back lists each pair once: three faces besides the stop give three
    // paths.
    for (int front = 0; front < back; ++front) {
      if (!lens.surfaces[back].stop && !lens.surfaces[front].stop) paths.push_back({back, front});
    }
  }
  return paths;
}

TraceSetup ChannelSetup(const Lens& lens, int channel, double fnumber, double irisTurn) {
  TraceSetup setup = MakeSetup(lens, kChannelNm[channel], kChannelNm[kGreenChannel]);
  const double full = FiguresOf(lens).fullFNumber;
  // The opening's area goes as 1 / N^2: at four times the full f-number the ratio is 1/16. Smaller
  // f-numbers than the full one stay at 1.
  const double ratio = fnumber <= full ? 1.0 : (full / fnumber) * (full / fnumber);
  setup.iris = OpenIris(lens.blades, lens.roundness, lens.rotation, StopSemiDiameter(lens), ratio);
  setup.irisTurn = irisTurn;
  return setup;
}

GhostGrid TraceGhostGrid(const TraceSetup& setup, Path path, double theta, int side) {
  // The front surface bulges ahead of (or sinks behind) the entrance plane by
  // at most its semi-diameter, so a slanted ray that meets it inside its rim
  // crosses the plane within a * (1 + tan theta) of the axis.
  const double a = 0.5 * setup.lens.surfaces[0].diameter * (1.0 + std::fabs(std::tan(theta)));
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
  // If the coarse pass keeps no ray, the whole box stands. The final grid may still catch a ghost
  // too small for the coarse one.
  GhostGrid grid{-a, -a, 2.0 * a / side, side, {}};
  if (highI >= 0) {
    // The survivors' cells with one cell's margin, as a square.
    const double x0 = -a + (lowI - 1) * coarse, x1 = -a + (highI + 2) * coarse;
    const double y0 = -a + (lowJ - 1) * coarse, y1 = -a + (highJ + 2) * coarse;
    // The cap at 2a keeps the clamps below valid: their upper bound a - span can't fall under -a.
    // They slide a square that sticks out back into the box without shrinking it.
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
  // Inverted infinities let the first kept ray set all four limits. When no ray is kept they stay
  // infinite, so check lit before using the extent.
  stats.extent[0] = stats.extent[2] = HUGE_VAL;
  stats.extent[1] = stats.extent[3] = -HUGE_VAL;
  for (const TracedRay& ray : grid.rays) {
    if (ray.fate != Fate::Kept) continue;
    ++stats.rays;
    sumT += ray.transmission;
    sumX += ray.transmission * ray.landing.x;
    sumY += ray.transmission * ray.landing.y;
    stats.extent[0] = std::min(stats.extent[0], ray.landing.x);
    stats.extent[1] = std::max(stats.extent[1], ray.landing.x);
    stats.extent[2] = std::min(stats.extent[2], ray.landing.y);
    stats.extent[3] = std::max(stats.extent[3], ray.landing.y);
  }
  stats.lit = stats.rays > 0;
  if (!stats.lit) return stats;
  // Every ray stands for the same area step^2, so it factors out of the sum. Dividing by the
  // pupil's area makes the flux a fraction of the light entering the pupil.
  stats.flux = sumT * grid.step * grid.step / (kPi * pupilRadius * pupilRadius);
  stats.centre[0] = sumT > 0.0 ? sumX / sumT : 0.0;
  stats.centre[1] = sumT > 0.0 ? sumY / sumT : 0.0;
  // The floor keeps the bin size above zero when all rays land on one line or point.
  const double width = std::max(stats.extent[1] - stats.extent[0], 1e-12);
  const double height = std::max(stats.extent[3] - stats.extent[2], 1e-12);
  stats.binSize[0] = width / kHistogramSide;
  stats.binSize[1] = height / kHistogramSide;
  std::vector<int>& bins = stats.bins;
  bins.assign(kHistogramSide * kHistogramSide, 0);
  for (const TracedRay& ray : grid.rays) {
    if (ray.fate != Fate::Kept) continue;
    // The ray at the extent's maximum would get index 64, one past the end, so it goes into the
    // last bin.
    const int i = std::min(kHistogramSide - 1, static_cast<int>((ray.landing.x - stats.extent[0]) / stats.binSize[0]));
    const int j = std::min(kHistogramSide - 1, static_cast<int>((ray.landing.y - stats.extent[2]) / stats.binSize[1]));
    ++bins[j * kHistogramSide + i];
  }
  const auto fullest = std::max_element(bins.begin(), bins.end());
  const long lit = std::count_if(bins.begin(), bins.end(), [](int n) { return n > 0; });
  // Bins count rays, not transmission. With 1000 rays in 250 lit bins the mean is 4, so a fullest
  // bin of 20 gives a peak of 5. At least one bin is lit here, as unlit ghosts have returned
  // already.
  stats.peak = *fullest / (static_cast<double>(stats.rays) / static_cast<double>(lit));
  const int at = static_cast<int>(fullest - bins.begin());
  stats.peakAt[0] = stats.extent[0] + (at % kHistogramSide + 0.5) * stats.binSize[0];
  stats.peakAt[1] = stats.extent[2] + (at / kHistogramSide + 0.5) * stats.binSize[1];
  return stats;
}

bool TiesWithFullest(const GhostStats& stats, int i, int j) {
  // The bins are empty for an unlit ghost, and a bin off the histogram ties with nothing.
  if (stats.bins.empty() || i < 0 || j < 0 || i >= kHistogramSide || j >= kHistogramSide) return false;
  const int fullest = *std::max_element(stats.bins.begin(), stats.bins.end());
  // With 100 rays in the fullest bin, 90 or more tie.
  return stats.bins[j * kHistogramSide + i] >= fullest - std::sqrt(static_cast<double>(fullest));
}

ImageMask EmptyMask(double xMin, double xMax, double yMin, double yMax, int side) {
  // The longer side sets the square, and the shorter is centred in it: an extent 4 wide and 2 high
  // gets one more unit above and below. The slight widening keeps the extremes inside the raster
  // and the cell size above zero for a single point.
  const double span = std::max(xMax - xMin, yMax - yMin) * (1.0 + 1e-9) + 1e-12;
  return {0.5 * (xMin + xMax) - 0.5 * span, 0.5 * (yMin + yMax) - 0.5 * span, span / side, side,
          std::vector<unsigned char>(static_cast<size_t>(side) * side, 0)};
}

namespace {

// The landing's change per grid step from kept ray (i, j) towards (i + di,
// j + dj): a central difference where both neighbours are kept, one-sided
// where one is, none where neither.
Vec3 StepOf(const GhostGrid& grid, int i, int j, int di, int dj) {
  const auto kept = [&](int a, int b) {
    return a >= 0 && b >= 0 && a < grid.side && b < grid.side && grid.At(a, b).fate == Fate::Kept;
  };
  const Vec3 here = grid.At(i, j).landing;
  const bool ahead = kept(i + di, j + dj), behind = kept(i - di, j - dj);
  const Vec3 a = ahead ? grid.At(i + di, j + dj).landing : here;
  const Vec3 b = behind ? grid.At(i - di, j - dj).landing : here;
  // With both neighbours a - b spans two steps, hence the half; with one it spans a single step,
  // the missing side being replaced by the ray itself. With neither it is zero.
  const double over = ahead && behind ? 0.5 : 1.0;
  return {(a.x - b.x) * over, (a.y - b.y) * over, 0.0};
}

}  // namespace

void MarkGrid(const GhostGrid& grid, ImageMask* mask) {
  for (int j = 0; j < grid.side; ++j) {
    for (int i = 0; i < grid.side; ++i) {
      if (grid.At(i, j).fate != Fate::Kept) continue;
      const Vec3 c = grid.At(i, j).landing, u = StepOf(grid, i, j, 1, 0), v = StepOf(grid, i, j, 0, 1);
      double x[4], y[4];
      const double su[4] = {-0.5, 0.5, 0.5, -0.5}, sv[4] = {-0.5, -0.5, 0.5, 0.5};
      for (int k = 0; k < 4; ++k) {
        // The corners lie half a step each way from the landing: c = (10, 5), u = (2, 0) and v =
        // (0, 1) give x from 9 to 11 and y from 4.5 to 5.5.
        x[k] = c.x + su[k] * u.x + sv[k] * v.x;
        y[k] = c.y + su[k] * u.y + sv[k] * v.y;
      }
      MarkTriangle({{x[0], x[1], x[2]}, {y[0], y[1], y[2]}, {}, {}, {}}, false, 0.0, nullptr, mask);
      MarkTriangle({{x[0], x[2], x[3]}, {y[0], y[2], y[3]}, {}, {}, {}}, false, 0.0, nullptr, mask);
    }
  }
}

void MarkWeightedCells(const WeightedCells& cells, double threshold, ImageMask* mask) {
  const int side = cells.side;
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      // a b on the lower row, c d above; split as drawn, along the diagonal
      // whose dimmer end weighs more.
      const int a = j * side + i, b = a + 1, c = a + side, d = a + side + 1;
      // With weights 0 at a and 1 at b, c and d, the dimmer end of b-c is 1 against 0 for a-d, so
      // the cut runs along b-c and only triangle a b c fades. A tie cuts along a-d.
      const bool alongBc = std::min(cells.weights[b], cells.weights[c]) > std::min(cells.weights[a], cells.weights[d]);
      const int triangles[2][3] = {{a, b, alongBc ? c : d}, {alongBc ? b : a, d, c}};
      for (const auto& t : triangles) {
        Corners corners{};
        for (int k = 0; k < 3; ++k) {
          corners.x[k] = cells.xs[t[k]], corners.y[k] = cells.ys[t[k]], corners.w[k] = cells.weights[t[k]];
          corners.sx[k] = cells.stopXs != nullptr ? cells.stopXs[t[k]] : 0.0;
          corners.sy[k] = cells.stopYs != nullptr ? cells.stopYs[t[k]] : 0.0;
        }
        // An interpolated weight can't exceed the largest corner's, so no point of this triangle
        // could reach the threshold.
        if (std::max({corners.w[0], corners.w[1], corners.w[2]}) < threshold) continue;
        // The iris counts only when stop points are given; with stopXs null it is ignored even if
        // set.
        MarkTriangle(corners, true, threshold, cells.stopXs != nullptr ? cells.iris : nullptr, mask);
      }
    }
  }
}

double Overlap(const ImageMask& a, const ImageMask& b) {
  long both = 0, either = 0;
  // Cells are paired by index alone, and neither origin nor cell size is compared. Build both
  // masks from the same EmptyMask limits and side.
  for (size_t k = 0; k < a.on.size(); ++k) {
    both += a.on[k] && b.on[k];
    either += a.on[k] || b.on[k];
  }
  return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

}  // namespace trace
