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

// Each vertex of weight > 0 against the traced ray from its entrance point.
void CompareVertices(const GhostMesh& mesh, const TraceSetup& setup, Path path, double theta,
                     double pixelsPerMm, double fullStop, GhostVersus* out) {
  TraceSetup free = setup;
  free.clipRims = false;
  free.iris.housingRadius = 0.0;
  const double c = std::cos(setup.irisTurn), s = std::sin(setup.irisTurn);
  std::vector<double> landing, stop;
  for (int j = 0; j < mesh.side; ++j) {
    for (int i = 0; i < mesh.side; ++i) {
      const GhostMeshVertex& v = mesh.vertices[j * mesh.side + i];
      if (!(v.weight > 0.0f)) continue;
      double x = 0.0, y = 0.0;
      VertexEntrance(mesh, i, j, &x, &y);
      TracedRay ray = TraceRay(setup, path, x, y, theta);
      if (ray.fate != Fate::Kept) {
        ray = TraceRay(free, path, x, y, theta);
        if (ray.fate != Fate::Kept) {
          ++out->unlanded;
          continue;
        }
        ++out->outside;
      }
      ++out->compared;
      landing.push_back(std::hypot(v.x - ray.landing.x, v.y - ray.landing.y) * pixelsPerMm);
      const int k = mesh.limitingCrossing;
      if (k >= 0 && k < ray.stopCount) {
        const double sx = c * ray.stopX[k] - s * ray.stopY[k], sy = s * ray.stopX[k] + c * ray.stopY[k];
        stop.push_back(std::hypot(v.stopX - sx, v.stopY - sy) / fullStop);
      }
    }
  }
  out->landingP99Px = Percentile(landing, 0.99);
  out->landingMaxPx = Percentile(landing, 1.0);
  out->stopP99Share = Percentile(stop, 0.99);
}

// The mesh's support (weight >= 1/2) against the traced grid's, on a raster
// over both.
double SupportOverlap(const GhostMesh& mesh, const GhostGrid& grid, const GhostStats& traced) {
  const int n = mesh.side * mesh.side;
  std::vector<double> xs(n), ys(n), ws(n);
  double box[4] = {traced.extent[0], traced.extent[1], traced.extent[2], traced.extent[3]};
  for (int k = 0; k < n; ++k) {
    const GhostMeshVertex& v = mesh.vertices[k];
    xs[k] = v.x, ys[k] = v.y, ws[k] = v.weight;
    if (v.weight >= 0.5f) {
      box[0] = std::min(box[0], xs[k]), box[1] = std::max(box[1], xs[k]);
      box[2] = std::min(box[2], ys[k]), box[3] = std::max(box[3], ys[k]);
    }
  }
  ImageMask program = EmptyMask(box[0], box[1], box[2], box[3], kMaskSide);
  ImageMask traceMask = program;
  MarkWeightedCells(xs.data(), ys.data(), ws.data(), mesh.side, 0.5, &program);
  MarkGrid(grid, &traceMask);
  return Overlap(program, traceMask);
}

// The mesh's histogram on the traced one's 64 x 64 bins: each cell sampled
// bilinearly, every sample the same entrance area times its weight. How far
// its fullest bin lies from the traced fullest, in bins.
int PeakBinsApart(const GhostMesh& mesh, const GhostStats& traced, double* programPeak) {
  std::vector<double> bins(kHistogramSide * kHistogramSide, 0.0);
  const auto corner = [&](int i, int j) -> const GhostMeshVertex& { return mesh.vertices[j * mesh.side + i]; };
  for (int j = 0; j + 1 < mesh.side; ++j) {
    for (int i = 0; i + 1 < mesh.side; ++i) {
      const GhostMeshVertex* q[4] = {&corner(i, j), &corner(i + 1, j), &corner(i, j + 1), &corner(i + 1, j + 1)};
      for (int b = 0; b < kSubSamples; ++b) {
        for (int a = 0; a < kSubSamples; ++a) {
          const double u = (a + 0.5) / kSubSamples, v = (b + 0.5) / kSubSamples;
          const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
          double x = 0.0, y = 0.0, weight = 0.0;
          for (int k = 0; k < 4; ++k) {
            x += w[k] * q[k]->x, y += w[k] * q[k]->y, weight += w[k] * q[k]->weight;
          }
          const int bx = static_cast<int>(std::floor((x - traced.extent[0]) / traced.binSize[0]));
          const int by = static_cast<int>(std::floor((y - traced.extent[2]) / traced.binSize[1]));
          if (bx < 0 || by < 0 || bx >= kHistogramSide || by >= kHistogramSide) continue;
          bins[by * kHistogramSide + bx] += weight;
        }
      }
    }
  }
  const auto fullest = std::max_element(bins.begin(), bins.end());
  double lit = 0.0, sum = 0.0;
  for (double b : bins) lit += b > 0.0 ? 1.0 : 0.0, sum += b;
  *programPeak = sum > 0.0 ? *fullest / (sum / lit) : 0.0;
  const int at = static_cast<int>(fullest - bins.begin());
  const int tx = std::min(kHistogramSide - 1, static_cast<int>((traced.peakAt[0] - traced.extent[0]) / traced.binSize[0]));
  const int ty = std::min(kHistogramSide - 1, static_cast<int>((traced.peakAt[1] - traced.extent[2]) / traced.binSize[1]));
  return std::max(std::abs(at % kHistogramSide - tx), std::abs(at / kHistogramSide - ty));
}

}  // namespace

double IrisTurnOf(double azimuth) { return azimuth + 0.5 * kPi; }

std::vector<GhostVersus> CompareGhosts(const Lens& lens, const GhostFitSystem& system, const CompareCase& c) {
  const LensFigures figures = FiguresOf(lens);
  const TraceSetup setup = ChannelSetup(lens, c.channel, c.fnumber, IrisTurnOf(c.azimuth));
  const GhostFrameInput input = FrameInput(lens, system, c);
  const double theta = c.degrees * kDegree;
  auto mesh = std::make_unique<GhostMesh>();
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
    BuildGhostMesh(system, g, c.channel, input, mesh.get());
    GhostFigures shown{};
    ComputeGhostFigures(system, g, c.channel, input, scratch.get(), &shown);
    v.programEmpty = mesh->empty;
    v.programFlux = mesh->empty ? 0.0 : mesh->flux;
    v.figuresFlux = shown.empty ? 0.0 : shown.flux;
    if (!mesh->empty) {
      CompareVertices(*mesh, setup, path, theta, figures.pixelsPerMm, system.fullStopRadius, &v);
    }
    if (v.exempt) continue;
    const GhostGrid grid = TraceGhostGrid(setup, path, theta, c.side);
    const GhostStats traced = StatsOf(grid, figures.pupilRadius);
    v.tracedLit = traced.lit;
    v.tracedFlux = traced.flux;
    v.tracedPeak = traced.peak;
    if (!traced.lit || mesh->empty) continue;
    v.iou = SupportOverlap(*mesh, grid, traced);
    v.peakBinsApart = PeakBinsApart(*mesh, traced, &v.programPeak);
    if (!shown.empty) {
      v.centreErrorPx = std::hypot(shown.centreX - traced.centre[0], shown.centreY - traced.centre[1]) *
                        figures.pixelsPerMm;
    }
  }
  return ghosts;
}

std::string Describe(const GhostVersus& g) {
  char line[320];
  std::snprintf(line, sizeof line,
                "ghost %d-%d ch %d%s: flux %.3g traced / %.3g mesh (%.3g dump); landing p99 %.2f max %.2f px "
                "over %d (%d outside, %d unlanded); stop p99 %.2f %%; IoU %.3f; peak %.2f / %.2f, %d bins apart; "
                "centre %.2f px",
                g.back, g.front, g.channel, g.exempt ? " (exempt)" : "", g.tracedFlux, g.programFlux,
                g.figuresFlux, g.landingP99Px, g.landingMaxPx, g.compared, g.outside, g.unlanded,
                100.0 * g.stopP99Share, g.iou, g.tracedPeak, g.programPeak, g.peakBinsApart, g.centreErrorPx);
  return line;
}

}  // namespace trace
