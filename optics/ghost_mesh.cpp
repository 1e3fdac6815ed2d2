// A ghost's mesh for one frame, from its fits collapsed at the light's angle.
//
// The grid's box: the fits' domain at this t (the full stop's), cut to each
// stop crossing's opening as the fits map it back to the entrance (its centre
// ray found by Newton's method on the collapsed stop height, its half-widths
// from the opening's radius over the stop's magnification there), then
// tightened to a scan of the entrance points that pass everything.
//
// Each vertex's irradiance: a cell of entrance area A0 carries the flux
// T A0 (in units of the light's irradiance on the entrance plane, times mm^2)
// and lands on the area |det J| A0, J = d(X, Y)/d(x, y) the landing's
// Jacobian, so its irradiance is T / |det J| (the change of variables of the
// flux integral; where rays cross, det J -> 0 and the fold is bright).
//
// Edges: every clip is a margin that is positive inside (1 - rho^2 at a rim,
// the opening's edge radius less the stop point's radius at a crossing). Over
// one grid step a margin changes by about g, so m / g is the signed distance
// to its edge in cells; a vertex's weight is 1/2 + the least of them, clamped
// to 0..1. Interpolated across a cell it ramps from 0 to 1 within about a cell
// of the true edge, wherever in the cell it falls: no teeth.
#include "optics/ghost_mesh.h"

#include <algorithm>
#include <cmath>

#include "optics/trace3d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kScan = 16;              // scan points a side when finding the box
constexpr int kMaxScan = 2 * kScan;    // the fine scan of the whole domain
constexpr int kNewtonSteps = 6;
constexpr int kMaxGrowths = 2;
constexpr double kCrossingRoom = 1.3;  // the crossing's box over its linear estimate
constexpr double kIrradianceCap = 64.0;
constexpr double kPixelsPerCell = 8.0;  // about this many pixels a cell, in 16..32
constexpr int kMaxVertices = (kMaxGhostGridCells + 1) * (kMaxGhostGridCells + 1);
constexpr int kMaxClips = kMaxFitRims + kMaxFitCrossings;
constexpr int kHistogram = 64;

struct Box {
  double x0, x1, y0, y1;
  bool Empty() const { return !(x0 < x1 && y0 < y1); }
};

Box Intersect(const Box& a, const Box& b) {
  return {std::max(a.x0, b.x0), std::min(a.x1, b.x1), std::max(a.y0, b.y0), std::min(a.y1, b.y1)};
}

// The fits' domain at t: the union of the two sampled angles around it.
Box DomainAt(const GhostFitChannel& ch, double t) {
  int j = 0;
  while (j + 2 < kFitSlopeSamples && ch.domain[j + 1].t < t) {
    ++j;
  }
  const FitDomainSample& a = ch.domain[j];
  const FitDomainSample& b = ch.domain[j + 1];
  const bool aEmpty = a.xMax <= 0.0, bEmpty = b.xMax <= 0.0;
  if (aEmpty && bEmpty) {
    return {0.0, 0.0, 0.0, 0.0};
  }
  const double xMax = std::max(aEmpty ? 0.0 : a.xMax, bEmpty ? 0.0 : b.xMax);
  const double y0 = std::min(aEmpty ? HUGE_VAL : a.yLow, bEmpty ? HUGE_VAL : b.yLow);
  const double y1 = std::max(aEmpty ? -HUGE_VAL : a.yHigh, bEmpty ? -HUGE_VAL : b.yHigh);
  return {-xMax, xMax, y0, y1};
}

// One frame's state of a ghost being meshed.
struct Frame {
  const GhostFrameInput& input;
  CollapsedGhost g;
  double openingRadius;  // the opening's largest edge radius, mm
  int limiting;
};

double StopMargin(const Frame& f, const GhostPoint& p, int k) {
  double ix = 0.0, iy = 0.0;
  TurnToIris(f.input.azimuth, p.stopX[k], p.stopY[k], &ix, &iy);
  return OpeningEdgeRadius(f.input.iris, std::atan2(iy, ix)) - std::sqrt(ix * ix + iy * iy);
}

bool Passes(const Frame& f, const GhostPoint& p) {
  for (int r = 0; r < f.g.rimCount; ++r) {
    if (!(p.rim[r] <= 1.0)) return false;
  }
  for (int k = 0; k < f.g.crossingCount; ++k) {
    if (!(StopMargin(f, p, k) >= 0.0)) return false;
  }
  return true;
}

// Crossing k's box: Newton's method on the stop's y along x = 0 (where its x
// is 0 by the mirror symmetry) for the ray through the stop's centre, then
// the opening's radius over the stop's scale in x and in y there. Unbounded
// when the centre ray is not found inside the fits' domain (the disc's centre
// may lie outside the front rim, and the fits say nothing there).
Box CrossingBox(const Frame& f, int k, const Box& domain, double yStart) {
  constexpr Box kAnywhere = {-HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL};
  const double span = std::max(domain.x1 - domain.x0, domain.y1 - domain.y0);
  GhostPoint a, b;
  const double h = 1e-3 * span;
  double y = yStart, slope = 0.0, value = HUGE_VAL;
  for (int step = 0; step < kNewtonSteps; ++step) {
    EvaluateGhostClips(f.g, 0.0, y + h, &a);
    EvaluateGhostClips(f.g, 0.0, y - h, &b);
    slope = (a.stopY[k] - b.stopY[k]) / (2.0 * h);
    value = 0.5 * (a.stopY[k] + b.stopY[k]);
    if (!(std::fabs(slope) > 1e-9)) {
      return kAnywhere;
    }
    y -= std::clamp(value / slope, -span, span);
  }
  EvaluateGhostClips(f.g, h, y, &a);
  EvaluateGhostClips(f.g, -h, y, &b);
  const double slopeX = std::fabs((a.stopX[k] - b.stopX[k]) / (2.0 * h));
  const double slopeY = std::fabs(slope);
  const bool found = std::fabs(value) < 1e-2 * f.openingRadius && y >= domain.y0 &&
                     y <= domain.y1 && slopeX > 1e-9 && slopeY > 1e-9;
  if (!found) {
    return kAnywhere;
  }
  const double rx = kCrossingRoom * f.openingRadius / slopeX;
  const double ry = kCrossingRoom * f.openingRadius / slopeY;
  return {-rx, rx, y - ry, y + ry};
}

// The landing's largest stretch over a scan: mm on the image plane per mm of
// entrance, along x and along y, between neighbouring passing scan points.
struct Stretch {
  double x, y;
};

// Scans `box` (n x n points) for the entrance points that pass everything.
// Returns their box (empty when none passes); writes the landing's extent
// (mm) of the passing points, its stretch, and the limiting crossing: the one
// that alone turns away the most points that pass everything else.
Box Scan(Frame* f, const Box& box, int n, double* extent, Stretch* stretch) {
  Box lit = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  double lx0 = HUGE_VAL, lx1 = -HUGE_VAL, ly0 = HUGE_VAL, ly1 = -HUGE_VAL;
  int turnedAway[kMaxFitCrossings] = {};
  const double dx = (box.x1 - box.x0) / (n - 1), dy = (box.y1 - box.y0) / (n - 1);
  static double landed[2 * kMaxScan * kMaxScan];  // NaN where the point does not pass
  *stretch = {0.0, 0.0};
  GhostPoint p;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double x = box.x0 + dx * i, y = box.y0 + dy * j;
      double* here = &landed[2 * (j * n + i)];
      here[0] = here[1] = NAN;
      EvaluateGhostClips(f->g, x, y, &p);
      bool rims = true;
      for (int r = 0; r < f->g.rimCount; ++r) {
        rims = rims && p.rim[r] <= 1.0;
      }
      int failed = 0, failing = -1;
      for (int k = 0; k < f->g.crossingCount; ++k) {
        if (!(StopMargin(*f, p, k) >= 0.0)) {
          ++failed;
          failing = k;
        }
      }
      if (rims && failed == 1) {
        ++turnedAway[failing];
      }
      if (!rims || failed > 0) {
        continue;
      }
      EvaluateGhost(f->g, x, y, &p);
      lit = {std::min(lit.x0, x), std::max(lit.x1, x), std::min(lit.y0, y), std::max(lit.y1, y)};
      lx0 = std::min(lx0, p.landingX);
      lx1 = std::max(lx1, p.landingX);
      ly0 = std::min(ly0, p.landingY);
      ly1 = std::max(ly1, p.landingY);
      here[0] = p.landingX;
      here[1] = p.landingY;
      const double* left = i > 0 ? here - 2 : nullptr;
      const double* below = j > 0 ? here - 2 * n : nullptr;
      if (left != nullptr && !std::isnan(left[0])) {
        stretch->x = std::max(stretch->x, std::hypot(here[0] - left[0], here[1] - left[1]) / dx);
      }
      if (below != nullptr && !std::isnan(below[0])) {
        stretch->y = std::max(stretch->y, std::hypot(here[0] - below[0], here[1] - below[1]) / dy);
      }
    }
  }
  f->limiting = 0;
  for (int k = 1; k < f->g.crossingCount; ++k) {
    f->limiting = turnedAway[k] > turnedAway[f->limiting] ? k : f->limiting;
  }
  *extent = std::max(lx1 - lx0, ly1 - ly0);
  return lit;
}

// `lit` one scan step wider on each side, within `box`.
Box Widen(const Box& lit, const Box& box, int n) {
  const double dx = (box.x1 - box.x0) / (n - 1), dy = (box.y1 - box.y0) / (n - 1);
  return Intersect({lit.x0 - dx, lit.x1 + dx, lit.y0 - dy, lit.y1 + dy}, box);
}

// The box the grid covers, and the limiting crossing; empty when no ray
// passes. The crossings' boxes narrow the scan when the ghost is small (a
// stopped-down bundle is a small part of the domain); when that scan finds
// nothing, the whole domain is scanned finely.
Box FindBox(Frame* f, const GhostFitChannel& ch, double* extent, Stretch* stretch) {
  const Box domain = DomainAt(ch, f->input.tanTheta);
  if (domain.Empty()) {
    return domain;
  }
  Box box = domain;
  for (int k = 0; k < f->g.crossingCount; ++k) {
    const double aa = ch.paraxialStop[k][0], ba = ch.paraxialStop[k][1];
    const double start = std::fabs(aa) > 1e-9 ? -ba * f->input.tanTheta / aa : 0.0;
    box = Intersect(box, CrossingBox(*f, k, domain, std::clamp(start, domain.y0, domain.y1)));
  }
  // Where passing points reach the scan's edge, the crossings' boxes were too
  // narrow (the stop's map bends): that side doubles, within the domain; if
  // it keeps reaching the edge, the whole domain is scanned.
  for (int growth = 0; growth <= kMaxGrowths && !box.Empty(); ++growth) {
    const Box lit = Scan(f, box, kScan, extent, stretch);
    if (lit.x0 > lit.x1) {
      break;
    }
    const double gx = box.x1 - box.x0, gy = box.y1 - box.y0;
    const Box grown = Intersect({lit.x0 <= box.x0 ? box.x0 - gx : box.x0,
                                 lit.x1 >= box.x1 ? box.x1 + gx : box.x1,
                                 lit.y0 <= box.y0 ? box.y0 - gy : box.y0,
                                 lit.y1 >= box.y1 ? box.y1 + gy : box.y1},
                                domain);
    if (grown.x0 == box.x0 && grown.x1 == box.x1 && grown.y0 == box.y0 && grown.y1 == box.y1) {
      return Widen(lit, box, kScan);
    }
    box = grown;
  }
  const Box lit = Scan(f, domain, kMaxScan, extent, stretch);
  return lit.x0 > lit.x1 ? Box{0.0, 0.0, 0.0, 0.0} : Widen(lit, domain, 2 * kScan);
}

// The box of a split ghost's band (see BuildGhostMesh): the passing points
// of a fine scan of the whole domain, one scan step wider.
Box BandBox(Frame* f, const GhostFitChannel& ch, double* extent, Stretch* stretch) {
  const Box domain = DomainAt(ch, f->input.tanTheta);
  if (domain.Empty()) {
    return domain;
  }
  const Box lit = Scan(f, domain, kMaxScan, extent, stretch);
  return lit.x0 > lit.x1 ? Box{0.0, 0.0, 0.0, 0.0} : Widen(lit, domain, kMaxScan);
}

struct VertexState {
  double margin[kMaxClips];
  double transmission, absDet;
};

// Per vertex, what shading needs beyond the mesh: scratch, filled for each
// mesh before it is read, so nothing to reset; kept off the stack.
VertexState* VertexStates() {
  static VertexState states[kMaxVertices];
  return states;
}

// The vertices' landings, stop points and margins over the grid.
void FillGrid(const Frame& f, const Box& box, int cells, GhostMesh* mesh) {
  const int side = cells + 1;
  mesh->side = side;
  GhostPoint p;
  const int clips = f.g.rimCount + f.g.crossingCount;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const double x = box.x0 + (box.x1 - box.x0) * i / cells;
      const double y = box.y0 + (box.y1 - box.y0) * j / cells;
      EvaluateGhost(f.g, x, y, &p);
      GhostMeshVertex& v = mesh->vertices[j * side + i];
      VertexState& s = VertexStates()[j * side + i];
      v.x = static_cast<float>(p.landingX);
      v.y = static_cast<float>(p.landingY);
      double ix = 0.0, iy = 0.0;
      TurnToIris(f.input.azimuth, p.stopX[f.limiting], p.stopY[f.limiting], &ix, &iy);
      v.stopX = static_cast<float>(ix);
      v.stopY = static_cast<float>(iy);
      for (int r = 0; r < f.g.rimCount; ++r) {
        s.margin[r] = 1.0 - p.rim[r];
      }
      for (int k = 0; k < f.g.crossingCount; ++k) {
        s.margin[f.g.rimCount + k] = StopMargin(f, p, k);
      }
      for (int c = 0; c < clips; ++c) {
        s.margin[c] = std::isfinite(s.margin[c]) ? s.margin[c] : -1.0;
      }
      s.transmission = std::max(0.0, p.transmission);
      s.absDet = std::fabs(p.dXdx * p.dYdy - p.dXdy * p.dYdx);
    }
  }
}

// The signed distance in cells to clip c's edge at vertex (i, j).
double CellsInside(int side, int i, int j, int c) {
  const VertexState* states = VertexStates();
  const double m = states[j * side + i].margin[c];
  double change = 0.0;
  const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
  for (int n = 0; n < 4; ++n) {
    const int a = i + di[n], b = j + dj[n];
    if (a >= 0 && a < side && b >= 0 && b < side) {
      change = std::max(change, std::fabs(states[b * side + a].margin[c] - m));
    }
  }
  return change > 0.0 ? m / change : (m >= 0.0 ? 1.0 : -1.0);
}

double Ramp(double cells) { return std::clamp(0.5 + cells, 0.0, 1.0); }

// Weights, irradiances and the mesh's flux, mean and peak.
void Shade(const Frame& f, const Box& box, double fade, const GhostFitSystem& system,
           GhostMesh* mesh) {
  const int side = mesh->side, cells = side - 1;
  const int rims = f.g.rimCount, clips = rims + f.g.crossingCount;
  const int limitingClip = rims + f.limiting;
  const double area = (box.x1 - box.x0) * (box.y1 - box.y0) / (cells * cells);
  double flux = 0.0, landed = 0.0;
  static double lit[kMaxVertices];
  const VertexState* states = VertexStates();
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      double drawn = HUGE_VAL, all = HUGE_VAL;
      for (int c = 0; c < clips; ++c) {
        const double inside = CellsInside(side, i, j, c);
        all = std::min(all, inside);
        drawn = c == limitingClip ? drawn : std::min(drawn, inside);
      }
      const int n = j * side + i;
      mesh->vertices[n].weight = static_cast<float>(Ramp(drawn));
      // Trapezoid weights: the grid's edge vertices carry half a cell.
      const double share = (i == 0 || i == cells ? 0.5 : 1.0) * (j == 0 || j == cells ? 0.5 : 1.0);
      lit[n] = Ramp(all) * share;
      flux += lit[n] * states[n].transmission * area;
      landed += lit[n] * states[n].absDet * area;
    }
  }
  const double mean = landed > 0.0 ? flux / landed : 0.0;
  const double cap = kIrradianceCap * mean;
  double peak = 0.0;
  for (int n = 0; n < side * side; ++n) {
    const VertexState& s = states[n];
    const double e = s.absDet > 0.0 ? std::min(cap, s.transmission / s.absDet) : cap;
    mesh->vertices[n].irradiance = static_cast<float>(e * fade);
    peak = lit[n] > 0.0 ? std::max(peak, e) : peak;
  }
  mesh->flux = fade * flux / (kPi * system.pupilRadius * system.pupilRadius);
  mesh->meanIrradiance = fade * mean;
  mesh->peakIrradiance = fade * peak;
  mesh->empty = !(mesh->flux > 0.0);
}

void MakeEmpty(GhostMesh* mesh) {
  mesh->side = 0;
  mesh->flux = 0.0;
  mesh->meanIrradiance = mesh->peakIrradiance = 0.0;
  mesh->limitingCrossing = 0;
  mesh->opening = IrisOpening{};
  for (double& e : mesh->entranceBox) e = 0.0;
  mesh->empty = true;
}

double Fade(const GhostFitSystem& system, double t) {
  if (t <= system.fadeTan) {
    return 1.0;
  }
  return std::clamp((system.maxTan - t) / (system.maxTan - system.fadeTan), 0.0, 1.0);
}

}  // namespace

void BuildGhostMesh(const GhostFitSystem& system, int ghost, int channel,
                    const GhostFrameInput& input, GhostMesh* mesh, int part) {
  MakeEmpty(mesh);
  Frame f{input, {}, 0.0, 0};
  const double t = input.tanTheta;
  if (!CollapseGhost(system, ghost, channel, t, &f.g, part) || f.g.crossingCount == 0) {
    return;
  }
  f.openingRadius = std::min(input.iris.fullRadius, input.iris.cornerRadius);
  const GhostFitChannel& ch = system.ghosts[ghost].channels[channel];
  double extent = 0.0;
  Stretch stretch = {0.0, 0.0};
  // A split ghost's part 1 is a thin band near total reflection, which the
  // crossings' narrowed boxes can miss in places: its box comes from a fine
  // scan of the whole domain, and its grid is as fine as a grid goes.
  const bool band = part == 1;
  const Box box = band ? BandBox(&f, ch, &extent, &stretch) : FindBox(&f, ch, &extent, &stretch);
  if (box.Empty()) {
    return;
  }
  extent = band ? 1e6 : extent;  // mm: the finest grid for the band
  // Enough cells that the ghost's extent, and its most stretched cells (the
  // landing bends hard towards a rim), come to about kPixelsPerCell each: a
  // coarse cell there draws its straight edge as a tooth.
  const double stretched = std::max(stretch.x * (box.x1 - box.x0), stretch.y * (box.y1 - box.y0));
  const double cellsWanted = std::ceil(std::max(extent, stretched) * input.pixelsPerMm / kPixelsPerCell);
  const int cells = static_cast<int>(std::clamp(
      std::isfinite(cellsWanted) ? cellsWanted : 0.0, double{kMinGhostGridCells},
      double{kMaxGhostGridCells}));
  FillGrid(f, box, cells, mesh);
  mesh->limitingCrossing = f.limiting;
  mesh->opening = input.iris;
  mesh->entranceBox[0] = box.x0;
  mesh->entranceBox[1] = box.x1;
  mesh->entranceBox[2] = box.y0;
  mesh->entranceBox[3] = box.y1;
  Shade(f, box, Fade(system, t), system, mesh);
}

namespace {

// The printed figures sample the fits at about kFigureSamples points a side
// of the mesh's box: a whole number of points per cell.
constexpr int kFigureSamples = 160;
constexpr int kMaxFigureSide = kFigureSamples + kMaxGhostGridCells;

// The passing sample points of every part: their landing and the flux T A0
// each carries.
constexpr int kMaxFigureSamples = 2 * kMaxFigureSide * kMaxFigureSide;
struct FigureSamples {
  int count;
  double x[kMaxFigureSamples], y[kMaxFigureSamples];
  double flux[kMaxFigureSamples];
};

// The samples of the ghost being figured: scratch, emptied for each ghost
// and refilled (SamplePassing, every part) before it is read, so nothing to
// reset; kept off the stack.
FigureSamples& Samples() {
  static FigureSamples samples;
  return samples;
}

// Appends the passing sample points of `mesh`'s box to Samples().
void SamplePassing(const Frame& f, const GhostMesh& mesh) {
  const int cells = mesh.side - 1;
  const int n = cells * ((kFigureSamples + cells - 1) / cells);
  const double* b = mesh.entranceBox;
  const double dx = (b[1] - b[0]) / n, dy = (b[3] - b[2]) / n;
  GhostPoint p;
  FigureSamples& samples = Samples();
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double x = b[0] + (i + 0.5) * dx, y = b[2] + (j + 0.5) * dy;
      EvaluateGhostClips(f.g, x, y, &p);
      if (!Passes(f, p)) {
        continue;
      }
      EvaluateGhost(f.g, x, y, &p);
      const int k = samples.count++;
      samples.x[k] = p.landingX;
      samples.y[k] = p.landingY;
      samples.flux[k] = std::max(0.0, p.transmission) * dx * dy;
    }
  }
}

// The fullest of kHistogram^2 bins over `extent` over the lit bins' mean.
double HistogramPeak(const double* extent) {
  static double bins[kHistogram * kHistogram];  // scratch: cleared here first
  for (double& bin : bins) bin = 0.0;
  const FigureSamples& samples = Samples();
  const double w = std::max(extent[1] - extent[0], 1e-12);
  const double h = std::max(extent[3] - extent[2], 1e-12);
  for (int k = 0; k < samples.count; ++k) {
    const int i = std::clamp(static_cast<int>((samples.x[k] - extent[0]) / w * kHistogram), 0,
                             kHistogram - 1);
    const int j = std::clamp(static_cast<int>((samples.y[k] - extent[2]) / h * kHistogram), 0,
                             kHistogram - 1);
    bins[j * kHistogram + i] += samples.flux[k];
  }
  double fullest = 0.0, total = 0.0;
  int lit = 0;
  for (double bin : bins) {
    fullest = std::max(fullest, bin);
    total += bin;
    lit += bin > 0.0;
  }
  return lit > 0 ? fullest / (total / lit) : 0.0;
}

}  // namespace

void ComputeGhostFigures(const GhostFitSystem& system, int ghost, int channel,
                         const GhostFrameInput& input, GhostMesh* scratch, GhostFigures* figures) {
  *figures = {};
  figures->empty = true;
  // Every part's passing points, part 0 last so that *scratch ends as its mesh.
  Samples().count = 0;
  for (int part = GhostPartCount(system, ghost, channel, input.tanTheta) - 1; part >= 0; --part) {
    BuildGhostMesh(system, ghost, channel, input, scratch, part);
    if (scratch->empty) {
      continue;
    }
    Frame f{input, {}, std::min(input.iris.fullRadius, input.iris.cornerRadius),
            scratch->limitingCrossing};
    CollapseGhost(system, ghost, channel, input.tanTheta, &f.g, part);
    SamplePassing(f, *scratch);
  }
  const FigureSamples& samples = Samples();
  double flux = 0.0, sx = 0.0, sy = 0.0;
  double extent[4] = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  for (int k = 0; k < samples.count; ++k) {
    flux += samples.flux[k];
    sx += samples.flux[k] * samples.x[k];
    sy += samples.flux[k] * samples.y[k];
    extent[0] = std::min(extent[0], samples.x[k]);
    extent[1] = std::max(extent[1], samples.x[k]);
    extent[2] = std::min(extent[2], samples.y[k]);
    extent[3] = std::max(extent[3], samples.y[k]);
  }
  if (!(flux > 0.0)) {
    return;
  }
  figures->flux = Fade(system, input.tanTheta) * flux /
                  (kPi * system.pupilRadius * system.pupilRadius);
  figures->centreX = sx / flux;
  figures->centreY = sy / flux;
  for (int e = 0; e < 4; ++e) {
    figures->extent[e] = extent[e];
  }
  figures->peak = HistogramPeak(extent);
  figures->empty = !(figures->flux > 0.0);
}
