#include "tests/optics/oracle_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "optics/aperture.h"
#include "optics/ghost_mesh.h"
#include "tests/optics/exact_ghosts.h"

namespace trace {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr int kCoarseSide = 64;    // rays a side for the flux that decides who is exempt
constexpr int kMaskSide = 192;     // the support raster's cells a side
constexpr int kSubSamples = 8;     // per mesh cell side, for the mesh's histogram
constexpr double kExemptShare = 0.01;

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

GhostFrameInput FrameInput(const Lens& lens, const GhostFitSystem& system, const CompareCase& c) {
  const double full = system.fullFNumber;
  const double ratio = c.fnumber <= full ? 1.0 : (full / c.fnumber) * (full / c.fnumber);
  const ApertureShape shape = {lens.blades, lens.roundness, lens.rotation};
  return {std::tan(c.degrees * kDegree), c.azimuth, OpenIris(shape, system.fullStopRadius, ratio),
          kViewFocalPixels / system.efl[kGreenChannel]};
}

// The entrance point of mesh vertex (i, j): the grid spans the entrance box.
void VertexEntrance(const GhostMesh& mesh, int i, int j, double* x, double* y) {
  const double* box = mesh.entranceBox;
  *x = box[0] + (box[1] - box[0]) * i / (mesh.side - 1);
  *y = box[2] + (box[3] - box[2]) * j / (mesh.side - 1);
}

// Each vertex of weight > 0 against the traced ray from its entrance point,
// its misses appended to *misses.
// The stop coordinate picks a point of the opening: where the opening is its
// own image under a half turn (round, or an even number of blades), a point
// and its opposite pick the same, and `halfTurnAlike` lets either count.
struct VertexMisses {
  std::vector<double> landing, stop;  // px, share of the full stop
  std::vector<double> landingOutside;  // px, at the vertices whose clipped ray is lost
};

void CompareVertices(const GhostMesh& mesh, const TraceSetup& setup, Path path, double theta,
                     double pixelsPerMm, double fullStop, bool halfTurnAlike, GhostVersus* out,
                     VertexMisses* misses) {
  TraceSetup free = setup;
  free.clipRims = false;
  free.iris.housingRadius = 0.0;
  const double c = std::cos(setup.irisTurn), s = std::sin(setup.irisTurn);
  std::vector<double>& landing = misses->landing;
  std::vector<double>& stop = misses->stop;
  for (int j = 0; j < mesh.side; ++j) {
    for (int i = 0; i < mesh.side; ++i) {
      const GhostMeshVertex& v = mesh.vertices[j * mesh.side + i];
      if (!(v.weight > 0.0f)) continue;
      double x = 0.0, y = 0.0;
      VertexEntrance(mesh, i, j, &x, &y);
      TracedRay ray = TraceRay(setup, path, x, y, theta);
      const bool inside = ray.fate == Fate::Kept;
      if (!inside) {
        ray = TraceRay(free, path, x, y, theta);
        if (ray.fate != Fate::Kept) {
          ++out->unlanded;
          continue;
        }
        ++out->outside;
      }
      ++out->compared;
      landing.push_back(std::hypot(v.x - ray.landing.x, v.y - ray.landing.y) * pixelsPerMm);
      if (!inside) misses->landingOutside.push_back(landing.back());
      const int k = mesh.limitingCrossing;
      if (k >= 0 && k < ray.stopCount) {
        const double sx = c * ray.stopX[k] - s * ray.stopY[k], sy = s * ray.stopX[k] + c * ray.stopY[k];
        const double error = std::hypot(v.stopX - sx, v.stopY - sy);
        const double turned = halfTurnAlike ? std::hypot(v.stopX + sx, v.stopY + sy) : error;
        stop.push_back(std::min(error, turned) / fullStop);
      }
    }
  }
}

// The mesh's support (weight >= 1/2, its stop point inside the opening, as
// the aperture texture shows it) against the traced grid's, on a raster over
// both. The mesh's stop points are in the iris's frame already.
double SupportOverlap(const std::vector<const GhostMesh*>& parts, const Iris& opening, const GhostGrid& grid,
                      const GhostStats& traced, double pixelsPerMm, double* aspect, GhostVersus* out) {
  double box[4] = {traced.extent[0], traced.extent[1], traced.extent[2], traced.extent[3]};
  for (const GhostMesh* mesh : parts) {
    for (int k = 0; k < mesh->side * mesh->side; ++k) {
      const GhostMeshVertex& v = mesh->vertices[k];
      if (v.weight >= 0.5f) {
        box[0] = std::min(box[0], double{v.x}), box[1] = std::max(box[1], double{v.x});
        box[2] = std::min(box[2], double{v.y}), box[3] = std::max(box[3], double{v.y});
      }
    }
  }
  // The raster's cells are a fixed share of the ghost, however small: a
  // ghost of a few pixels is compared as finely as a large one.
  const double room = 0.02 * std::max(box[1] - box[0], box[3] - box[2]);
  ImageMask program = EmptyMask(box[0] - room, box[1] + room, box[2] - room, box[3] + room, kMaskSide);
  ImageMask traceMask = program;
  // What is drawn: the weight, and the opening's texture at the limiting crossing.
  for (const GhostMesh* mesh : parts) {
    const int n = mesh->side * mesh->side;
    std::vector<double> xs(n), ys(n), ws(n), sx(n), sy(n);
    for (int k = 0; k < n; ++k) {
      const GhostMeshVertex& v = mesh->vertices[k];
      xs[k] = v.x, ys[k] = v.y, ws[k] = v.weight, sx[k] = v.stopX, sy[k] = v.stopY;
    }
    MarkWeightedCells({xs.data(), ys.data(), ws.data(), sx.data(), sy.data(), &opening, mesh->side}, 0.5, &program);
  }
  MarkGrid(grid, &traceMask);
  int lit[4] = {program.side, -1, program.side, -1};
  for (int j = 0; j < program.side; ++j) {
    for (int i = 0; i < program.side; ++i) {
      if (!program.on[j * program.side + i]) continue;
      lit[0] = std::min(lit[0], i), lit[1] = std::max(lit[1], i);
      lit[2] = std::min(lit[2], j), lit[3] = std::max(lit[3], j);
    }
  }
  *aspect = lit[1] >= lit[0] ? (lit[3] - lit[2] + 1.0) / (lit[1] - lit[0] + 1.0) : 0.0;
  const double cellPx2 = program.cell * program.cell * pixelsPerMm * pixelsPerMm;
  out->programAreaPx = cellPx2 * static_cast<double>(std::count(program.on.begin(), program.on.end(), 1));
  out->tracedAreaPx = cellPx2 * static_cast<double>(std::count(traceMask.on.begin(), traceMask.on.end(), 1));
  return Overlap(program, traceMask);
}

// Adds a mesh's samples to a histogram on the traced one's bins: each cell
// sampled bilinearly, every sample the same entrance area times its weight,
// where its stop point lies inside the opening (as the texture draws it).
void AddToHistogram(const GhostMesh& mesh, const Iris& opening, const GhostStats& traced,
                    std::vector<double>* bins) {
  const auto corner = [&](int i, int j) -> const GhostMeshVertex& { return mesh.vertices[j * mesh.side + i]; };
  for (int j = 0; j + 1 < mesh.side; ++j) {
    for (int i = 0; i + 1 < mesh.side; ++i) {
      const GhostMeshVertex* q[4] = {&corner(i, j), &corner(i + 1, j), &corner(i, j + 1), &corner(i + 1, j + 1)};
      for (int b = 0; b < kSubSamples; ++b) {
        for (int a = 0; a < kSubSamples; ++a) {
          const double u = (a + 0.5) / kSubSamples, v = (b + 0.5) / kSubSamples;
          const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
          double x = 0.0, y = 0.0, weight = 0.0, sx = 0.0, sy = 0.0;
          for (int k = 0; k < 4; ++k) {
            x += w[k] * q[k]->x, y += w[k] * q[k]->y, weight += w[k] * q[k]->weight;
            sx += w[k] * q[k]->stopX, sy += w[k] * q[k]->stopY;
          }
          if (!InsideIris(opening, sx, sy)) continue;
          const int bx = static_cast<int>(std::floor((x - traced.extent[0]) / traced.binSize[0]));
          const int by = static_cast<int>(std::floor((y - traced.extent[2]) / traced.binSize[1]));
          if (bx < 0 || by < 0 || bx >= kHistogramSide || by >= kHistogramSide) continue;
          (*bins)[by * kHistogramSide + bx] += weight;
        }
      }
    }
  }
}

// The mesh's histogram (every part's) on the traced one's 64 x 64 bins. How
// far, in bins, its fullest bins lie from the traced fullest, where a bin
// within the counting error of its histogram's fullest (see TiesWithFullest)
// counts as a fullest on either side: on a broad or flat top many bins are
// the fullest as far as the sampling can tell, and any of them is the place.
int PeakBinsApart(const std::vector<const GhostMesh*>& parts, const Iris& opening, const GhostStats& traced,
                  double* programPeak) {
  std::vector<double> bins(kHistogramSide * kHistogramSide, 0.0);
  for (const GhostMesh* part : parts) {
    AddToHistogram(*part, opening, traced, &bins);
  }
  const auto fullest = std::max_element(bins.begin(), bins.end());
  double lit = 0.0, sum = 0.0;
  for (double b : bins) lit += b > 0.0 ? 1.0 : 0.0, sum += b;
  *programPeak = sum > 0.0 ? *fullest / (sum / lit) : 0.0;
  // Chebyshev distances from the traced bins that tie with the traced fullest
  // (a breadth-first pass over the bins, eight neighbours a step) ...
  constexpr int kSide = kHistogramSide;
  std::vector<int> apart(kSide * kSide, kSide);
  std::vector<int> queue;
  for (int k = 0; k < kSide * kSide; ++k) {
    if (TiesWithFullest(traced, k % kSide, k / kSide)) apart[k] = 0, queue.push_back(k);
  }
  for (size_t q = 0; q < queue.size(); ++q) {
    const int k = queue[q], i = k % kSide, j = k / kSide;
    for (int dj = -1; dj <= 1; ++dj) {
      for (int di = -1; di <= 1; ++di) {
        const int a = i + di, b = j + dj;
        if (a < 0 || b < 0 || a >= kSide || b >= kSide || apart[b * kSide + a] <= apart[k] + 1) continue;
        apart[b * kSide + a] = apart[k] + 1;
        queue.push_back(b * kSide + a);
      }
    }
  }
  // ... to the nearest of the mesh's bins that tie with its fullest, by the
  // same rule (its bins count sub-samples of about one entrance cell each).
  int nearest = kSide;
  const double tie = *fullest - std::sqrt(*fullest);
  for (int k = 0; k < kSide * kSide; ++k) {
    if (bins[k] > 0.0 && bins[k] >= tie) nearest = std::min(nearest, apart[k]);
  }
  return nearest;
}

}  // namespace

double IrisTurnOf(double azimuth) { return azimuth + 0.5 * kPi; }

std::vector<GhostVersus> CompareGhosts(const Lens& lens, const GhostFitSystem& system, const CompareCase& c) {
  const LensFigures figures = FiguresOf(lens);
  const TraceSetup setup = ChannelSetup(lens, c.channel, c.fnumber, IrisTurnOf(c.azimuth));
  const GhostFrameInput input = FrameInput(lens, system, c);
  const double theta = c.degrees * kDegree;
  std::unique_ptr<GhostMesh> meshes[2] = {std::make_unique<GhostMesh>(), std::make_unique<GhostMesh>()};
  auto scratch = std::make_unique<GhostMesh>();
  std::vector<GhostVersus> ghosts;
  double brightest = 0.0;
  for (int g = 0; g < system.count; ++g) {
    GhostVersus v{};
    v.back = system.ghosts[g].second;
    v.front = system.ghosts[g].first;
    v.channel = c.channel;
    v.tracedFlux = StatsOf(TraceGhostGrid(setup, {v.back, v.front}, theta, kCoarseSide), figures.pupilRadius).flux;
    brightest = std::max(brightest, v.tracedFlux);
    ghosts.push_back(v);
  }
  for (int g = 0; g < system.count; ++g) {
    GhostVersus& v = ghosts[g];
    const Path path = {v.back, v.front};
    v.exempt = v.tracedFlux < kExemptShare * brightest;
    // Every part the ghost is drawn in (two where its domain is split).
    std::vector<const GhostMesh*> parts;
    VertexMisses misses;
    const bool halfTurnAlike = c.halfTurnAlike && lens.blades % 2 == 0;
    for (int part = 0; part < GhostPartCount(system, g, c.channel, input.tanTheta, OpeningExtent(input.iris)); ++part) {
      BuildGhostMesh(system, g, c.channel, input, meshes[part].get(), part);
      if (meshes[part]->empty) continue;
      parts.push_back(meshes[part].get());
      v.programFlux += meshes[part]->flux;
      CompareVertices(*meshes[part], setup, path, theta, figures.pixelsPerMm, system.fullStopRadius, halfTurnAlike,
                      &v, &misses);
    }
    v.landingP99Px = Percentile(misses.landing, 0.99);
    v.landingMaxPx = Percentile(misses.landing, 1.0);
    v.landingOutsideP99Px = Percentile(misses.landingOutside, 0.99);
    v.stopP99Share = Percentile(misses.stop, 0.99);
    GhostFigures shown{};
    ComputeGhostFigures(system, g, c.channel, input, scratch.get(), &shown);
    v.programEmpty = parts.empty();
    const int range = GhostFitRange(system, input.tanTheta);
    v.restricted = system.ghosts[g].channels[c.channel].restricted[range];
    v.split = system.ghosts[g].channels[c.channel].split[range];
    v.figuresFlux = shown.empty ? 0.0 : shown.flux;
    if (v.exempt) continue;
    const GhostGrid grid = TraceGhostGrid(setup, path, theta, c.side);
    const GhostStats traced = StatsOf(grid, figures.pupilRadius);
    v.tracedLit = traced.lit;
    v.tracedFlux = traced.flux;
    v.tracedPeak = traced.peak;
    if (!traced.lit || parts.empty()) continue;
    v.iou = SupportOverlap(parts, setup.iris, grid, traced, figures.pixelsPerMm, &v.programAspect, &v);
    v.sizePx = std::max(traced.extent[1] - traced.extent[0], traced.extent[3] - traced.extent[2]) * figures.pixelsPerMm;
    const double width = traced.extent[1] - traced.extent[0];
    v.tracedAspect = width > 0.0 ? (traced.extent[3] - traced.extent[2]) / width : 0.0;
    v.peakBinsApart = PeakBinsApart(parts, setup.iris, traced, &v.programPeak);
    if (!shown.empty) {
      v.centreErrorPx = std::hypot(shown.centreX - traced.centre[0], shown.centreY - traced.centre[1]) *
                        figures.pixelsPerMm;
    }
  }
  return ghosts;
}

std::string Describe(const GhostVersus& g) {
  char line[480];
  std::snprintf(line, sizeof line,
                "ghost %d-%d ch %d%s%s%s: flux %.3g traced / %.3g mesh (%.3g dump); landing p99 %.2f max %.2f px "
                "over %d (%d outside: p99 %.2f px; %d unlanded); stop p99 %.2f %%; IoU %.3f (areas %.0f traced, %.0f mesh px2); peak %.2f / %.2f, %d bins apart; "
                "centre %.2f px; height / width %.2f traced, %.2f mesh; %.1f px across",
                g.back, g.front, g.channel, g.exempt ? " (exempt)" : "", g.restricted ? " (restricted)" : "", g.split ? " (split)" : "", g.tracedFlux, g.programFlux,
                g.figuresFlux, g.landingP99Px, g.landingMaxPx, g.compared, g.outside, g.landingOutsideP99Px, g.unlanded,
                100.0 * g.stopP99Share, g.iou, g.tracedAreaPx, g.programAreaPx, g.tracedPeak, g.programPeak, g.peakBinsApart, g.centreErrorPx, g.tracedAspect, g.programAspect, g.sizePx);
  return line;
}

}  // namespace trace
