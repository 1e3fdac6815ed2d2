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
// and lands on an area A, so its irradiance is T A0 / A (the change of
// variables of the flux integral; where rays cross, A -> 0 and the fold is
// bright). A is the area the vertex's cells cover as drawn, the four grid
// cells around it with each corner where its ray lands, not |det J| A0 with
// J = d(X, Y)/d(x, y) the landing's Jacobian at the vertex: the two agree
// where the landing is smooth over a cell, but det J falls to 0 on the fold
// itself, and a vertex that happens to lie beside it would carry up to the
// cap into every long triangle it ends, a streak the rays do not show; the
// cells' area is the drawing's own, so each vertex brings the flux its
// cells bring to the area they light, to within a cell of the fold.
//
// Edges: every clip is a margin that is positive inside (1 - rho^2 at a rim,
// the opening's edge radius less the stop point's radius at a crossing). Over
// one grid step a margin changes by about g, so m / g is the signed distance
// to its edge in cells; a vertex's weight is 1/2 + the least of them, clamped
// to 0..1. Interpolated across a cell it ramps from 0 to 1 within about a cell
// of the true edge, wherever in the cell it falls. The cut itself is drawn
// where the edge value (EdgeValue: the same distance over a wider ramp, so
// that no corner of a cell the edge crosses is clamped) falls to 1/2: on a
// straight line across each triangle through the points where the margin,
// interpolated along its sides, is 0, so the edge follows the rim however
// far a stretched cell reaches on screen: no teeth.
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
constexpr double kFarRim = 0.8;  // rho^2 below which a rim cuts nothing (DropFarRims)
static_assert(kMaxScan <= kMaxRowPoints && kMaxGhostGridCells + 1 <= kMaxRowPoints,
              "a scan's or the grid's row is evaluated at once");

struct Box {
  double x0, x1, y0, y1;
  bool Empty() const { return !(x0 < x1 && y0 < y1); }
};

Box Intersect(const Box& a, const Box& b) {
  return {std::max(a.x0, b.x0), std::min(a.x1, b.x1), std::max(a.y0, b.y0), std::min(a.y1, b.y1)};
}

// The collapsed fits' domain at t: the union of the two sampled angles around it.
Box DomainAt(const CollapsedGhost& g, double t) {
  int j = 0;
  while (j + 2 < kFitSlopeSamples && g.domain[j + 1].t < t) {
    ++j;
  }
  const FitDomainSample& a = g.domain[j];
  const FitDomainSample& b = g.domain[j + 1];
  const bool aEmpty = a.xMax <= 0.0, bEmpty = b.xMax <= 0.0;
  if (aEmpty && bEmpty) {
    return {0.0, 0.0, 0.0, 0.0};
  }
  const double xMax = std::max(aEmpty ? 0.0 : a.xMax, bEmpty ? 0.0 : b.xMax);
  const double y0 = std::min(aEmpty ? HUGE_VAL : a.yLow, bEmpty ? HUGE_VAL : b.yLow);
  const double y1 = std::max(aEmpty ? -HUGE_VAL : a.yHigh, bEmpty ? -HUGE_VAL : b.yHigh);
  return {-xMax, xMax, y0, y1};
}

// The turn from the meridional frame into the iris's (TurnToIris), as the
// images of the two unit vectors: it is linear, and taken once per mesh.
struct IrisTurn {
  double xx, xy, yx, yy;  // (1, 0) -> (xx, xy), (0, 1) -> (yx, yy)
};

IrisTurn MakeIrisTurn(double azimuth) {
  IrisTurn turn{};
  TurnToIris(azimuth, 1.0, 0.0, &turn.xx, &turn.xy);
  TurnToIris(azimuth, 0.0, 1.0, &turn.yx, &turn.yy);
  return turn;
}

void Turn(const IrisTurn& turn, double x, double y, double* ix, double* iy) {
  *ix = x * turn.xx + y * turn.yx;
  *iy = x * turn.xy + y * turn.yy;
}

// One frame's state of a ghost being meshed.
struct Frame {
  const GhostFrameInput& input;
  CollapsedGhost g;
  double openingRadius;  // the opening's largest edge radius, mm
  int limiting;
  double rimReach[kMaxFitRims];  // the largest rho^2 of each rim over the last scan
  IrisTurn turn;
  bool round;  // the opening is a circle of openingRadius: no turn matters at the margins
  // A split ghost is drawn as one mesh: where part 0's restricting edge (rim
  // `seam`) cuts its fits off, the points take part 1's (`band`), and that
  // edge cuts nothing (see TakeBand).
  bool merged;
  int seam;
  CollapsedGhost band;
};

Frame MakeFrame(const GhostFrameInput& input, int limiting) {
  return {input, {}, OpeningExtent(input.iris), limiting, {}, MakeIrisTurn(input.azimuth),
          OpeningIsRound(input.iris), false, -1, {}};
}

// Collapses the fits of `part` at the frame's angle into f->g; for a split
// ghost, part 0 with part 1's fits beside it (merged: the whole ghost), and
// part 1 not at all (false: it is drawn with part 0). Two meshes meeting at
// the cut would each fade towards it, and part 1's band, often narrower
// than a cell where its rays leave a face near total reflection, would
// fall between the vertices of its own grid; as one mesh the cut is no edge,
// and the band ends only where the ghost does.
bool CollapseFrame(const GhostFitSystem& system, int ghost, int channel, int part, Frame* f) {
  const double t = f->input.tanTheta;
  const bool split = GhostPartCount(system, ghost, channel, t, f->openingRadius) == 2;
  if ((split && part != 0) ||
      !CollapseGhost(system, ghost, channel, t, &f->g, part, f->openingRadius)) {
    return false;
  }
  f->merged = split && CollapseGhost(system, ghost, channel, t, &f->band, 1, f->openingRadius);
  f->seam = f->merged ? system.ghosts[ghost].channels[channel].tirRim : -1;
  return true;
}

// How far inside the opening a stop point (x, y) of the meridional frame lies, mm.
double StopMargin(const Frame& f, double x, double y) {
  if (f.round) {
    return f.openingRadius - std::sqrt(x * x + y * y);
  }
  double ix = 0.0, iy = 0.0;
  Turn(f.turn, x, y, &ix, &iy);
  return OpeningEdgeRadius(f.input.iris, std::atan2(iy, ix)) - std::sqrt(ix * ix + iy * iy);
}

// Whether point i of a row passes every rim; how many stop crossings turn it
// away, and the last of them in *failing.
bool PassesRims(const Frame& f, const GhostRowPoints& p, int i) {
  for (int r = 0; r < f.g.rimCount; ++r) {
    if (!(p.rim[r][i] <= 1.0)) return false;
  }
  return true;
}

int CrossingsFailed(const Frame& f, const GhostRowPoints& p, int i, int* failing) {
  int failed = 0;
  for (int k = 0; k < f.g.crossingCount; ++k) {
    if (!(StopMargin(f, p.stopX[k][i], p.stopY[k][i]) >= 0.0)) {
      ++failed;
      *failing = k;
    }
  }
  return failed;
}

// A merged frame's points (see Frame) past part 0's cut, its seam rim over
// 1, as part 1's fits give them; then the seam rim is 0 at every point, so
// that it cuts nothing.
void TakeBand(const Frame& f, double y, const double* x, int n, GhostRowPoints* points) {
  static GhostRow row;         // scratch
  static GhostRowPoints band;  // scratch
  CollapseGhostRow(f.band, y, &row);
  EvaluateGhostRowPoints(row, x, n, true, &band);
  for (int i = 0; i < n; ++i) {
    if (points->rim[f.seam][i] > 1.0) {
      points->landingX[i] = band.landingX[i];
      points->landingY[i] = band.landingY[i];
      points->dXdx[i] = band.dXdx[i];
      points->dXdy[i] = band.dXdy[i];
      points->dYdx[i] = band.dYdx[i];
      points->dYdy[i] = band.dYdy[i];
      for (int k = 0; k < f.g.crossingCount; ++k) {
        points->stopX[k][i] = band.stopX[k][i];
        points->stopY[k][i] = band.stopY[k][i];
      }
      for (int r = 0; r < f.g.rimCount; ++r) {
        points->rim[r][i] = band.rim[r][i];
      }
      points->transmission[i] = band.transmission[i];
    }
    points->rim[f.seam][i] = 0.0;
  }
}

// The row of entrance points at y and x[0..n), evaluated with the landing.
void EvaluateRow(const Frame& f, double y, const double* x, int n, GhostRowPoints* points) {
  static GhostRow row;  // scratch
  CollapseGhostRow(f.g, y, &row);
  EvaluateGhostRowPoints(row, x, n, true, points);
  if (f.merged) {
    TakeBand(f, y, x, n, points);
  }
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

// Scans `box` (n x n points) for the entrance points that pass everything,
// and notes how far out each rim's rho^2 reaches over them.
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
  static GhostRowPoints p;  // scratch
  double xs[kMaxRowPoints];
  for (int i = 0; i < n; ++i) {
    xs[i] = box.x0 + dx * i;
  }
  for (int r = 0; r < f->g.rimCount; ++r) {
    f->rimReach[r] = -HUGE_VAL;
  }
  for (int j = 0; j < n; ++j) {
    const double y = box.y0 + dy * j;
    EvaluateRow(*f, y, xs, n, &p);
    for (int r = 0; r < f->g.rimCount; ++r) {
      for (int i = 0; i < n; ++i) {
        f->rimReach[r] = p.rim[r][i] <= f->rimReach[r] ? f->rimReach[r] : p.rim[r][i];
      }
    }
    for (int i = 0; i < n; ++i) {
      const double x = xs[i];
      double* here = &landed[2 * (j * n + i)];
      here[0] = here[1] = NAN;
      const bool rims = PassesRims(*f, p, i);
      int failing = -1;
      const int failed = CrossingsFailed(*f, p, i, &failing);
      if (rims && failed == 1) {
        ++turnedAway[failing];
      }
      if (!rims || failed > 0) {
        continue;
      }
      lit = {std::min(lit.x0, x), std::max(lit.x1, x), std::min(lit.y0, y), std::max(lit.y1, y)};
      lx0 = std::min(lx0, p.landingX[i]);
      lx1 = std::max(lx1, p.landingX[i]);
      ly0 = std::min(ly0, p.landingY[i]);
      ly1 = std::max(ly1, p.landingY[i]);
      here[0] = p.landingX[i];
      here[1] = p.landingY[i];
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
  const Box domain = DomainAt(f->g, f->input.tanTheta);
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

// Leaves out the rims whose rho^2 stays below kFarRim over the last scan,
// whose box holds the grid's: at a fifth of the radius squared inside
// everywhere, such a rim cuts no ray, and its distance in cells (a margin of
// 0.2 over its change in a grid step) is far past the half cell where a ramp
// begins, so no weight changes without it. A merged frame's rims are left
// out alike in both parts' fits, its seam kept.
void DropFarRims(Frame* f) {
  int kept = 0, seam = -1, tailRim = -1;
  for (int r = 0; r < f->g.rimCount; ++r) {
    if (!(f->rimReach[r] <= kFarRim) || r == f->seam) {
      seam = r == f->seam ? kept : seam;
      tailRim = r == f->g.tailRim ? kept : tailRim;
      f->g.rim[kept] = f->g.rim[r];
      f->g.rimDegree[kept] = f->g.rimDegree[r];
      f->band.rim[kept] = f->band.rim[r];
      f->band.rimDegree[kept] = f->band.rimDegree[r];
      f->rimReach[kept++] = f->rimReach[r];
    }
  }
  f->g.rimCount = f->band.rimCount = kept;
  f->seam = seam;
  f->g.tailRim = f->band.tailRim = tailRim;
}

struct GridState {
  double margin[kMaxClips][kMaxVertices];
  double transmission[kMaxVertices];
  double spread[kMaxVertices];  // the image-plane area the vertex's cells cover over their entrance area
};

GridState& Grid() {
  static GridState grid;
  return grid;
}

// A margin as the edges read it: one that is not a number lies outside.
double Finite(double margin) { return std::isfinite(margin) ? margin : -1.0; }

// The vertices' landings, stop points and margins over the grid.
void FillGrid(const Frame& f, const Box& box, int cells, GhostMesh* mesh) {
  const int side = cells + 1;
  mesh->side = side;
  static GhostRowPoints p;  // scratch
  GridState& grid = Grid();
  const int rims = f.g.rimCount;
  double xs[kMaxRowPoints];
  for (int i = 0; i < side; ++i) {
    xs[i] = box.x0 + (box.x1 - box.x0) * i / cells;
  }
  for (int j = 0; j < side; ++j) {
    const double y = box.y0 + (box.y1 - box.y0) * j / cells;
    EvaluateRow(f, y, xs, side, &p);
    const int row = j * side;
    for (int r = 0; r < rims; ++r) {
      for (int i = 0; i < side; ++i) {
        grid.margin[r][row + i] = Finite(1.0 - p.rim[r][i]);
      }
    }
    for (int k = 0; k < f.g.crossingCount; ++k) {
      for (int i = 0; i < side; ++i) {
        grid.margin[rims + k][row + i] = Finite(StopMargin(f, p.stopX[k][i], p.stopY[k][i]));
      }
    }
    for (int i = 0; i < side; ++i) {
      grid.transmission[row + i] = std::max(0.0, p.transmission[i]);
      GhostMeshVertex& v = mesh->vertices[row + i];
      v.x = static_cast<float>(p.landingX[i]);
      v.y = static_cast<float>(p.landingY[i]);
      double ix = 0.0, iy = 0.0;
      Turn(f.turn, p.stopX[f.limiting][i], p.stopY[f.limiting][i], &ix, &iy);
      v.stopX = static_cast<float>(ix);
      v.stopY = static_cast<float>(iy);
    }
  }
}

// The signed distance in cells to a clip's edge at every vertex, from its
// margins m: each margin over its largest change to a neighbour (+-1 where
// none changes). The changes across the edges between neighbours are laid
// out so that every vertex finds its four the same way: h[n] left of vertex
// n and h[n + 1] right of it, v[n] below and v[n + side] above, 0 past the
// grid's border.
//
// False, leaving `cells` unset, when every vertex lies at least half a cell
// inside (the least margin at least half the largest change anywhere), so
// that its ramp is 1 everywhere.
bool CellsInside(int side, const double* m, double* cells) {
  static double h[kMaxVertices + 1], v[kMaxVertices + kMaxGhostGridCells + 1];
  const int count = side * side;
  h[0] = 0.0;
  for (int row = 0; row < count; row += side) {
    for (int i = 0; i + 1 < side; ++i) {
      h[row + i + 1] = std::fabs(m[row + i + 1] - m[row + i]);
    }
    h[row + side] = 0.0;
  }
  for (int n = 0; n < side; ++n) {
    v[n] = 0.0;
    v[count + n] = 0.0;
  }
  for (int n = 0; n + side < count; ++n) {
    v[n + side] = std::fabs(m[n + side] - m[n]);
  }
  double least = HUGE_VAL, largest = 0.0;
  for (int n = 0; n < count; ++n) {
    least = std::min(least, m[n]);
    largest = std::max(largest, std::max(h[n + 1], v[n + side]));
  }
  if (least >= 0.5 * largest) {
    return false;
  }
  for (int n = 0; n < count; ++n) {
    const double change = std::max(std::max(h[n], h[n + 1]), std::max(v[n], v[n + side]));
    cells[n] = change > 0.0 ? m[n] / change : (m[n] >= 0.0 ? 1.0 : -1.0);
  }
  return true;
}

double Ramp(double cells) { return std::clamp(0.5 + cells, 0.0, 1.0); }

// The edge value of a vertex `cells` inside the cut: 1/2 on it, linear over
// kGhostEdgeCells either side. The corners of a triangle that the cut
// crosses lie within two cells of it (its margin changes by at most a
// neighbour's change along each of two sides), so none of them is clamped
// and the value interpolated across the triangle is 1/2 where the margin
// interpolated there is 0, the cut's own place to first order. (A ramp
// clamped within a cell, as the weight is, moves it towards the corner
// inside, by up to half a side.)
double EdgeValue(double cells) {
  return std::clamp(0.5 + 0.5 * cells / kGhostEdgeCells, 0.0, 1.0);
}

// The image-plane area that cell a (its lower-left vertex; b right of it,
// c above, d above b) covers: the mean over its two diagonals of its two
// triangles' unsigned areas (a fold turns one over), as the cell is drawn
// split along either; not a number when a corner's landing is not. With
// u = b - a, w = c - a, z = d - a and the cross products p = u x w,
// q = u x z, r = z x w, the triangles abc, abd and adc have twice the areas
// |p|, |q| and |r|, and bdc, (z - u) x (w - u) = r + q - p.
double CellImageArea(const GhostMeshVertex* v, int side, int a) {
  const int b = a + 1, c = a + side, d = c + 1;
  const double ux = double{v[b].x} - v[a].x, uy = double{v[b].y} - v[a].y;
  const double wx = double{v[c].x} - v[a].x, wy = double{v[c].y} - v[a].y;
  const double zx = double{v[d].x} - v[a].x, zy = double{v[d].y} - v[a].y;
  const double p = ux * wy - uy * wx, q = ux * zy - uy * zx, r = zx * wy - zy * wx;
  return 0.25 * (std::fabs(p) + std::fabs(r + q - p) + std::fabs(q) + std::fabs(r));
}

// Each vertex's spread: the area its (up to four) cells cover on the image
// plane over the entrance area `cellArea` each of them has, the cells whose
// landings are not numbers left out (HUGE_VAL where none is left: no light).
// The cells' areas sit on a border of empty cells, cell (i, j) at
// (j + 1) * (cells + 2) + i + 1, so that every vertex reads its four alike.
void Spread(const GhostMesh& mesh, double cellArea, GridState* grid) {
  constexpr int kPadded = (kMaxGhostGridCells + 2) * (kMaxGhostGridCells + 2);
  static double covered[kPadded], counted[kPadded];
  const int side = mesh.side, cells = side - 1, stride = cells + 2;
  std::fill(covered, covered + stride * stride, 0.0);
  std::fill(counted, counted + stride * stride, 0.0);
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const double a = CellImageArea(mesh.vertices, side, j * side + i);
      const bool finite = std::isfinite(a);
      covered[(j + 1) * stride + i + 1] = finite ? a : 0.0;
      counted[(j + 1) * stride + i + 1] = finite ? 1.0 : 0.0;
    }
  }
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int n = j * stride + i;  // the cell below and left of vertex (i, j)
      const double area = covered[n] + covered[n + 1] + covered[n + stride] + covered[n + stride + 1];
      const double count = counted[n] + counted[n + 1] + counted[n + stride] + counted[n + stride + 1];
      grid->spread[j * side + i] = count > 0.0 ? area / (count * cellArea) : HUGE_VAL;
    }
  }
}

// The entrance area of one grid cell of `box`, mm^2.
double CellArea(const Box& box, int cells) {
  return (box.x1 - box.x0) * (box.y1 - box.y0) / (cells * cells);
}

// An upper bound on every vertex's irradiance times its weight, before the
// weights are found: Shade gives a vertex min(cap, T / spread) (cap where the
// spread is 0) and a weight and fade of at most 1, so the largest T / spread
// bounds it, and where a spread is 0 with light through it there is no bound
// but the cap, which is only known once the grid is shaded (HUGE_VAL).
double IrradianceBound(const GhostMesh& mesh, const GridState& grid) {
  const int count = mesh.side * mesh.side;
  double bound = 0.0;
  for (int n = 0; n < count; ++n) {
    const double t = grid.transmission[n], spread = grid.spread[n];
    if (!(spread > 0.0)) {
      return HUGE_VAL;
    }
    bound = std::max(bound, t / spread);
  }
  return bound;
}

// Weights, irradiances and the mesh's flux, mean and peak; the grid's
// spread comes in filled (Spread).
void Shade(const Frame& f, const Box& box, double fade, const GhostFitSystem& system,
           GhostMesh* mesh) {
  const int side = mesh->side, cells = side - 1, count = side * side;
  const int rims = f.g.rimCount, clips = rims + f.g.crossingCount;
  const int limitingClip = rims + f.limiting;
  const double area = CellArea(box, cells);
  GridState& grid = Grid();
  static double lit[kMaxVertices], drawn[kMaxVertices], cut[kMaxVertices], inside[kMaxVertices];
  for (int n = 0; n < count; ++n) {
    lit[n] = drawn[n] = cut[n] = HUGE_VAL;
  }
  // Each clip's distance in cells, the least of them (lit: all; drawn: all
  // but the limiting crossing, which the texture cuts). A clip at least half
  // a cell inside everywhere ramps to 1 and changes no least one ramped.
  for (int c = 0; c < clips; ++c) {
    if (!CellsInside(side, grid.margin[c], inside)) {
      continue;
    }
    double least = HUGE_VAL;
    for (int n = 0; n < count; ++n) {
      least = std::min(least, inside[n]);
    }
    if (least >= 0.5) {
      continue;
    }
    for (int n = 0; n < count; ++n) {
      lit[n] = std::min(lit[n], inside[n]);
    }
    if (c != limitingClip) {
      for (int n = 0; n < count; ++n) {
        drawn[n] = std::min(drawn[n], inside[n]);
      }
    }
    // The cut: the clips that turn some vertex away, unclamped.
    if (c != limitingClip && least < 0.0) {
      for (int n = 0; n < count; ++n) {
        cut[n] = std::min(cut[n], inside[n]);
      }
    }
  }
  double flux = 0.0, landed = 0.0;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int n = j * side + i;
      mesh->vertices[n].weight = static_cast<float>(Ramp(drawn[n]));
      mesh->vertices[n].edge = static_cast<float>(EdgeValue(cut[n]));
      // Trapezoid weights: the grid's edge vertices carry half a cell.
      const double share = (i == 0 || i == cells ? 0.5 : 1.0) * (j == 0 || j == cells ? 0.5 : 1.0);
      lit[n] = Ramp(lit[n]) * share;
      flux += lit[n] * grid.transmission[n] * area;
      landed += std::isfinite(grid.spread[n]) ? lit[n] * grid.spread[n] * area : 0.0;
    }
  }
  const double mean = landed > 0.0 ? flux / landed : 0.0;
  const double cap = kIrradianceCap * mean;
  double peak = 0.0;
  for (int n = 0; n < count; ++n) {
    const double t = grid.transmission[n], spread = grid.spread[n];
    const double e = spread > 0.0 ? std::min(cap, t / spread) : cap;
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
                    const GhostFrameInput& input, GhostMesh* mesh, int part, double faintest) {
  MakeEmpty(mesh);
  Frame f = MakeFrame(input, 0);
  const double t = input.tanTheta;
  if (!CollapseFrame(system, ghost, channel, part, &f) || f.g.crossingCount == 0) {
    return;
  }
  const GhostFitChannel& ch = system.ghosts[ghost].channels[channel];
  double extent = 0.0;
  Stretch stretch = {0.0, 0.0};
  const Box box = FindBox(&f, ch, &extent, &stretch);
  if (box.Empty()) {
    return;
  }
  DropFarRims(&f);
  // A split ghost's band near total reflection lands stretched far across
  // its few entrance cells: the finest grid.
  extent = f.merged ? 1e6 : extent;  // mm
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
  Spread(*mesh, CellArea(box, cells), &Grid());
  // A float's rounding of the shaded irradiance stays far inside this margin.
  if (IrradianceBound(*mesh, Grid()) * Fade(system, t) < faintest * (1.0 - 1e-6)) {
    MakeEmpty(mesh);
    return;
  }
  Shade(f, box, Fade(system, t), system, mesh);
}

namespace {

// The printed figures sample the fits at about kFigureSamples points a side
// of the mesh's box: a whole number of points per cell.
constexpr int kFigureSamples = 160;
constexpr int kMaxFigureSide = kFigureSamples + kMaxGhostGridCells;
static_assert(kMaxFigureSide <= kMaxRowPoints, "a row of samples is evaluated at once");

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
  static GhostRowPoints p;  // scratch
  double xs[kMaxRowPoints];
  for (int i = 0; i < n; ++i) {
    xs[i] = b[0] + (i + 0.5) * dx;
  }
  FigureSamples& samples = Samples();
  for (int j = 0; j < n; ++j) {
    const double y = b[2] + (j + 0.5) * dy;
    EvaluateRow(f, y, xs, n, &p);
    for (int i = 0; i < n; ++i) {
      int failing = -1;
      if (!PassesRims(f, p, i) || CrossingsFailed(f, p, i, &failing) > 0) {
        continue;
      }
      const int k = samples.count++;
      samples.x[k] = p.landingX[i];
      samples.y[k] = p.landingY[i];
      samples.flux[k] = std::max(0.0, p.transmission[i]) * dx * dy;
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
  const double opening = OpeningExtent(input.iris);
  for (int part = GhostPartCount(system, ghost, channel, input.tanTheta, opening) - 1; part >= 0;
       --part) {
    BuildGhostMesh(system, ghost, channel, input, scratch, part);
    if (scratch->empty) {
      continue;
    }
    Frame f = MakeFrame(input, scratch->limitingCrossing);
    CollapseFrame(system, ghost, channel, part, &f);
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
