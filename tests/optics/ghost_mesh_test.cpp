// The polynomial ghosts and their meshes against rays traced by the 3-D
// tracer at the same entrance points: where the fits land rays off their own
// sampling, the meshes' flux against a fine traced sum, the stop's halving,
// a rim's cat's eye, the cell-area factor against the traced Jacobian, the
// turn into the iris's frame, and the printed figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "optics/ghost_mesh.h"
#include "optics/trace3d.h"
#include "tests/optics/optics_presets.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr int kGreen = 1;

using Fitted = FittedLens;

double PixelsPerMm(const GhostFitSystem& s) { return 724.26 / s.efl[kGreen]; }

GhostFrameInput Input(const Fitted& f, double fnumber, double degrees, double azimuth = 0.3,
                      int blades = 0) {
  const double ratio = std::min(1.0, std::pow(f.system.fullFNumber / fnumber, 2));
  return {std::tan(degrees * kDegree), azimuth,
          OpenIris({blades, 0.0, 0.0}, f.system.fullStopRadius, ratio), PixelsPerMm(f.system)};
}

TraceRoute RouteOf(const Fitted& f, int ghost) {
  return {f.system.ghosts[ghost].first, f.system.ghosts[ghost].second,
          kChannelWavelengthNm[kGreen], f.system.imageDistance};
}

// The ghost's flux by the trace: T summed over a fine grid of entrance
// points, over the full entrance pupil's area. The grid covers the box of a
// coarse trace's passing rays (one coarse step wider) over the front
// aperture, wide enough for tilted rays, which meet the front sphere inside
// its rim from outside it on the plane z = 0.
double TracedFlux(const Fitted& f, int ghost, const GhostFrameInput& in, bool rims = true) {
  const TraceClips clips = {true, rims ? 1.0 : 100.0, &in.iris, in.azimuth};
  const auto sum = [&](const double* box, int side, double* lit) {
    const double dx = (box[1] - box[0]) / side, dy = (box[3] - box[2]) / side;
    TraceResult r;
    double total = 0.0;
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) {
        const double x = box[0] + (i + 0.5) * dx, y = box[2] + (j + 0.5) * dy;
        if (TraceRay3d(f.lens, RouteOf(f, ghost), clips, x, y, in.tanTheta, &r) !=
            TraceFate::Landed) {
          continue;
        }
        total += r.transmission * dx * dy;
        lit[0] = std::min(lit[0], x - dx);
        lit[1] = std::max(lit[1], x + dx);
        lit[2] = std::min(lit[2], y - dy);
        lit[3] = std::max(lit[3], y + dy);
      }
    }
    return total;
  };
  const double r0 = f.system.frontRadius * 1.25;
  const double front[4] = {-r0, r0, -r0, r0};
  double lit[4] = {1e9, -1e9, 1e9, -1e9};
  if (!(sum(front, 120, lit) > 0.0)) return 0.0;
  double unused[4] = {1e9, -1e9, 1e9, -1e9};
  return sum(lit, 200, unused) / (kPi * f.system.pupilRadius * f.system.pupilRadius);
}

// A ghost's green flux over every part it is drawn in.
double MeshFlux(const Fitted& f, int g, const GhostFrameInput& in) {
  static GhostMesh mesh;
  double flux = 0.0;
  for (int part = 0; part < GhostPartCount(f.system, g, kGreen, in.tanTheta); ++part) {
    BuildGhostMesh(f.system, g, kGreen, in, &mesh, part);
    flux += mesh.empty ? 0.0 : mesh.flux;
  }
  return flux;
}

double BrightestFlux(const Fitted& f, const GhostFrameInput& in) {
  double brightest = 0.0;
  for (int g = 0; g < f.system.count; ++g) {
    brightest = std::max(brightest, MeshFlux(f, g, in));
  }
  return brightest;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(at), v.end());
  return v[at];
}

// Rays that are on no fit grid, across the front aperture and 0..20 degrees:
// where the trace passes them (full stop, every rim) and the fits keep them,
// the fitted landing is within 1 px at the demo's scale (p99) and the stop
// crossings within 1 % of the full stop's radius (the ghost 6-4, whose middle
// crossing bends most, comes to 1.1 %).
TEST(GhostFit, FitsLandRaysOffTheirSamplesWhereTheTraceDoes) {
  const Fitted& f = FittedPreset("double-gauss-50");
  const double pxPerMm = PixelsPerMm(f.system);
  const TraceClips clips = {true, 1.0, nullptr, 0.0};
  unsigned seed = 12345;
  const auto uniform = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  int checked = 0;
  for (int g = 0; g < f.system.count; ++g) {
    const GhostFitChannel& ch = f.system.ghosts[g].channels[kGreen];
    if (!ch.fitted) continue;
    std::vector<double> land, stop;
    CollapsedGhost collapsed;
    for (int n = 0; n < 1500; ++n) {
      const double t = std::tan(20.0 * kDegree * uniform());
      const double x = f.system.frontRadius * (2.0 * uniform() - 1.0);
      const double y = f.system.frontRadius * (2.0 * uniform() - 1.0);
      TraceResult r;
      if (TraceRay3d(f.lens, RouteOf(f, g), clips, x, y, t, &r) != TraceFate::Landed) continue;
      ASSERT_TRUE(CollapseGhost(f.system, g, kGreen, t, &collapsed));
      GhostPoint p;
      EvaluateGhost(collapsed, x, y, &p);
      if (ch.tirRim >= 0 && p.rim[ch.tirRim] > 1.0) continue;  // outside its restricted domain
      land.push_back(std::hypot(p.landingX - r.landingX, p.landingY - r.landingY) * pxPerMm);
      for (int k = 0; k < ch.crossingCount; ++k) {
        stop.push_back(std::hypot(p.stopX[k] - r.stopX[k], p.stopY[k] - r.stopY[k]) /
                       f.system.fullStopRadius);
      }
    }
    SCOPED_TRACE(::testing::Message() << "ghost " << f.system.ghosts[g].second << "-"
                                      << f.system.ghosts[g].first);
    if (land.size() < 20) continue;
    EXPECT_LT(Quantile(land, 0.99), 1.0);
    EXPECT_LT(Quantile(stop, 0.99), 0.012);
    ++checked;
  }
  EXPECT_GE(checked, 40);
}

// A ghost whose landing is fitted in a form of its own evaluated a row at a
// time as at single points, and its landing's Jacobian as the landing's own
// central differences: fitted grazing total reflection (P + s Q, s the root
// of a fitted radicand, whose term goes as 1 / s; the double-Gauss has such
// ghosts, 10-8 among them), as a quotient (P / D, its stop crossings over
// D too; the wide angle's brightest, 3-1, among them), and tailed (its
// fitted turn traced through the faces after it, the Jacobian by forward
// differences; the double-Gauss's 10-9 among them).
struct LandingForm {
  const char* lens;
  const char* form;
  bool (*has)(const GhostFitChannel& channel);
};

class GhostFitForms : public testing::TestWithParam<LandingForm> {};

TEST_P(GhostFitForms, RowsAndJacobianAgreeWithItsPoints) {
  const Fitted& f = FittedPreset(GetParam().lens);
  const double t = std::tan(10.0 * kDegree);
  int ghosts = 0;
  for (int g = 0; g < f.system.count; ++g) {
    const GhostFitChannel& ch = f.system.ghosts[g].channels[kGreen];
    if (!ch.fitted || !GetParam().has(ch)) continue;
    SCOPED_TRACE(g);
    ++ghosts;
    CollapsedGhost c;
    ASSERT_TRUE(CollapseGhost(f.system, g, kGreen, t, &c));
    const FitDomainSample& d = ch.domain[5];  // 9.5 degrees
    static GhostRowPoints row;
    GhostRow r;
    double xs[9];
    for (int j = 1; j < 8; ++j) {
      const double y = d.yLow + (d.yHigh - d.yLow) * j / 8.0;
      for (int i = 0; i < 9; ++i) xs[i] = -d.xMax + 2.0 * d.xMax * (i + 0.5) / 9.0;
      CollapseGhostRow(c, y, &r);
      EvaluateGhostRowPoints(r, xs, 9, true, &row);
      for (int i = 0; i < 9; ++i) {
        GhostPoint p, px0, px1, py0, py1;
        EvaluateGhost(c, xs[i], y, &p);
        if (ch.tirRim >= 0 && p.rim[ch.tirRim] > 0.9) continue;  // near or past total reflection
        const double h = 1e-5;
        EvaluateGhost(c, xs[i] - h, y, &px0);
        EvaluateGhost(c, xs[i] + h, y, &px1);
        EvaluateGhost(c, xs[i], y - h, &py0);
        EvaluateGhost(c, xs[i], y + h, &py1);
        const double scale = std::fabs(p.dXdx) + std::fabs(p.dXdy) + std::fabs(p.dYdx) + std::fabs(p.dYdy);
        EXPECT_NEAR(row.landingX[i], p.landingX, 1e-9 * (1.0 + std::fabs(p.landingX)));
        EXPECT_NEAR(row.landingY[i], p.landingY, 1e-9 * (1.0 + std::fabs(p.landingY)));
        for (int k = 0; k < ch.crossingCount; ++k) {
          EXPECT_NEAR(row.stopX[k][i], p.stopX[k], 1e-9 * (1.0 + std::fabs(p.stopX[k])));
          EXPECT_NEAR(row.stopY[k][i], p.stopY[k], 1e-9 * (1.0 + std::fabs(p.stopY[k])));
        }
        EXPECT_NEAR(row.dXdx[i], p.dXdx, 1e-9 * scale);
        EXPECT_NEAR(row.dYdx[i], p.dYdx, 1e-9 * scale);
        EXPECT_NEAR(row.dXdy[i], p.dXdy, 1e-9 * scale);
        EXPECT_NEAR(row.dYdy[i], p.dYdy, 1e-9 * scale);
        EXPECT_NEAR(row.transmission[i], p.transmission, 1e-9 * p.transmission);
        EXPECT_NEAR(p.dXdx, (px1.landingX - px0.landingX) / (2 * h), 1e-4 * scale);
        EXPECT_NEAR(p.dYdx, (px1.landingY - px0.landingY) / (2 * h), 1e-4 * scale);
        EXPECT_NEAR(p.dXdy, (py1.landingX - py0.landingX) / (2 * h), 1e-4 * scale);
        EXPECT_NEAR(p.dYdy, (py1.landingY - py0.landingY) / (2 * h), 1e-4 * scale);
      }
    }
  }
  EXPECT_GE(ghosts, 1);
}

constexpr LandingForm kLandingForms[] = {
    {"double-gauss-50", "grazing", [](const GhostFitChannel& c) { return c.pieces[0].grazing; }},
    {"nakamura-wide-22", "quotient", [](const GhostFitChannel& c) { return c.pieces[0].quotient; }},
    {"double-gauss-50", "tailed", [](const GhostFitChannel& c) { return c.tailed; }},
};
std::string FormName(const testing::TestParamInfo<LandingForm>& form) { return form.param.form; }
INSTANTIATE_TEST_SUITE_P(Forms, GhostFitForms, testing::ValuesIn(kLandingForms), FormName);

// A mesh carries the flux the trace finds, for every ghost of at least 1 %
// of the brightest's whose domain was not cut back, at f/2 and f/8, on the
// axis and at 10 degrees, with round and six-bladed irises.
TEST(GhostMesh, FluxIsTheTracedFlux) {
  const Fitted& f = FittedPreset("double-gauss-50");
  int compared = 0;
  for (double fnumber : {2.0, 8.0}) {
    for (double degrees : {0.0, 10.0}) {
      for (int blades : {0, 6}) {
        const GhostFrameInput in = Input(f, fnumber, degrees, 0.3, blades);
        const double brightest = BrightestFlux(f, in);
        for (int g = 0; g < f.system.count; ++g) {
          const double flux = MeshFlux(f, g, in);
          if (flux < 0.01 * brightest || f.system.ghosts[g].channels[kGreen].restricted[0]) {
            continue;
          }
          SCOPED_TRACE(::testing::Message()
                       << "ghost " << f.system.ghosts[g].second << "-" << f.system.ghosts[g].first
                       << " f/" << fnumber << " at " << degrees << " blades " << blades);
          EXPECT_NEAR(flux / TracedFlux(f, g, in), 1.0, 0.1);
          ++compared;
        }
      }
    }
  }
  EXPECT_GE(compared, 60);
}

// Flux is referred to the full aperture: one stop down halves the stop's
// area, so a ghost whose rays map onto the stop linearly and that no rim
// cuts passes half as much, as the trace shows; for every ghost the mesh's
// ratio is the trace's (an aberrated ghost's differs from a half).
TEST(GhostMesh, OneStopDownHalvesAnUnclippedGhostsFlux) {
  const Fitted& f = FittedPreset("double-gauss-50");
  static GhostMesh mesh;
  const GhostFrameInput at8 = Input(f, 8.0, 0.0), at11 = Input(f, 8.0 * std::sqrt(2.0), 0.0);
  const double brightest = BrightestFlux(f, at8);
  int halved = 0, compared = 0;
  for (int g = 0; g < f.system.count; ++g) {
    BuildGhostMesh(f.system, g, kGreen, at8, &mesh);
    const double wide = mesh.flux;
    BuildGhostMesh(f.system, g, kGreen, at11, &mesh);
    if (wide < 0.01 * brightest || f.system.ghosts[g].channels[kGreen].restricted[0]) continue;
    SCOPED_TRACE(::testing::Message() << "ghost " << f.system.ghosts[g].second << "-"
                                      << f.system.ghosts[g].first);
    const double traced = TracedFlux(f, g, at11) / TracedFlux(f, g, at8);
    EXPECT_NEAR(mesh.flux / wide, traced, 0.02);
    ++compared;
    const bool unclipped =
        std::fabs(TracedFlux(f, g, at8, false) / TracedFlux(f, g, at8) - 1.0) < 1e-3;
    if (unclipped && std::fabs(traced - 0.5) < 0.01) {
      EXPECT_NEAR(mesh.flux / wide, 0.5, 0.015);
      ++halved;
    }
  }
  EXPECT_GE(compared, 20);
  EXPECT_GE(halved, 5);
}

// At 20 degrees wide open the rims cut into the ghosts (a cat's eye, not a
// smaller disc): where the trace shows a rim taking a fifth or more of what
// the stop passes, the mesh's flux follows the trace with the rims, not
// without them.
TEST(GhostMesh, ARimCutsACatsEyeWhereTheTraceDoes) {
  const Fitted& f = FittedPreset("double-gauss-50");
  static GhostMesh mesh;
  const GhostFrameInput in = Input(f, f.system.fullFNumber, 20.0);
  const double brightest = BrightestFlux(f, in);
  int cut = 0;
  for (int g = 0; g < f.system.count; ++g) {
    BuildGhostMesh(f.system, g, kGreen, in, &mesh);
    if (mesh.flux < 0.01 * brightest || f.system.ghosts[g].channels[kGreen].restricted[0]) continue;
    const double withRims = TracedFlux(f, g, in), withoutRims = TracedFlux(f, g, in, false);
    if (withRims > 0.8 * withoutRims) continue;
    SCOPED_TRACE(::testing::Message() << "ghost " << f.system.ghosts[g].second << "-"
                                      << f.system.ghosts[g].first);
    EXPECT_NEAR(mesh.flux / withRims, 1.0, 0.1) << mesh.flux << " " << withRims << " " << withoutRims;
    int unlitInsideTheOpening = 0;  // cut by a rim though the stop passes them
    for (int n = 0; n < mesh.side * mesh.side; ++n) {
      const GhostMeshVertex& v = mesh.vertices[n];
      const bool open = InsideOpening(in.iris, v.stopX, v.stopY);
      unlitInsideTheOpening += open && v.weight == 0.0f;
    }
    EXPECT_GT(unlitInsideTheOpening, mesh.side);
    ++cut;
  }
  EXPECT_GE(cut, 3);
}

// A vertex's irradiance is T over the area its entrance cell lands on: by
// central differences of traced rays, T / |det d(X, Y)/d(x, y)|.
TEST(GhostMesh, IrradianceIsTransmissionOverTheTracedCellArea) {
  const Fitted& f = FittedPreset("double-gauss-50");
  static GhostMesh mesh;
  const GhostFrameInput in = Input(f, 8.0, 10.0);
  const TraceClips none = {false, 1.0, nullptr, 0.0};
  int compared = 0;
  for (int g = 0; g < f.system.count; g += 4) {
    BuildGhostMesh(f.system, g, kGreen, in, &mesh);
    if (mesh.empty) continue;
    std::vector<double> ratios;
    const int cells = mesh.side - 1;
    const double* b = mesh.entranceBox;
    const double h = 1e-4 * (b[1] - b[0]);
    for (int j = 2; j < cells - 1; j += 3) {
      for (int i = 2; i < cells - 1; i += 3) {
        const GhostMeshVertex& v = mesh.vertices[j * mesh.side + i];
        if (v.weight < 1.0f || !InsideOpening(in.iris, v.stopX, v.stopY)) continue;
        const double x = b[0] + (b[1] - b[0]) * i / cells, y = b[2] + (b[3] - b[2]) * j / cells;
        TraceResult c, px, mx, py, my;
        const TraceRoute route = RouteOf(f, g);
        TraceRay3d(f.lens, route, none, x, y, in.tanTheta, &c);
        TraceRay3d(f.lens, route, none, x + h, y, in.tanTheta, &px);
        TraceRay3d(f.lens, route, none, x - h, y, in.tanTheta, &mx);
        TraceRay3d(f.lens, route, none, x, y + h, in.tanTheta, &py);
        TraceRay3d(f.lens, route, none, x, y - h, in.tanTheta, &my);
        const double det = ((px.landingX - mx.landingX) * (py.landingY - my.landingY) -
                            (py.landingX - my.landingX) * (px.landingY - mx.landingY)) /
                           (4.0 * h * h);
        const double traced = c.transmission / std::fabs(det);
        if (traced < 64.0 * mesh.meanIrradiance) ratios.push_back(v.irradiance / traced);
      }
    }
    if (ratios.size() < 5) continue;
    SCOPED_TRACE(::testing::Message() << "ghost " << f.system.ghosts[g].second << "-"
                                      << f.system.ghosts[g].first);
    EXPECT_NEAR(Quantile(ratios, 0.5), 1.0, 0.03);
    ++compared;
  }
  EXPECT_GE(compared, 5);
}

// The landing stays in the light's meridional frame; the stop point turns
// with the azimuth into the iris's frame, a plain rotation.
TEST(GhostMesh, TheStopPointTurnsWithTheLightAndTheLandingDoesNot) {
  const Fitted& f = FittedPreset("double-gauss-50");
  static GhostMesh a, b;
  const int g = 12;
  BuildGhostMesh(f.system, g, kGreen, Input(f, 4.0, 8.0, 0.2), &a);
  BuildGhostMesh(f.system, g, kGreen, Input(f, 4.0, 8.0, 1.4), &b);
  ASSERT_FALSE(a.empty);
  ASSERT_EQ(a.side, b.side);
  const double turn = 1.4 - 0.2;
  for (int n = 0; n < a.side * a.side; n += 7) {
    const GhostMeshVertex &u = a.vertices[n], &v = b.vertices[n];
    EXPECT_FLOAT_EQ(u.x, v.x);
    EXPECT_FLOAT_EQ(u.y, v.y);
    EXPECT_NEAR(v.stopX, u.stopX * std::cos(turn) - u.stopY * std::sin(turn), 1e-4);
    EXPECT_NEAR(v.stopY, u.stopX * std::sin(turn) + u.stopY * std::cos(turn), 1e-4);
  }
}

// The printed centre and extent against a dense traced fan of the same
// ghost: its rays' flux-weighted mean landing and their range.
TEST(GhostMesh, PrintedFiguresMatchTheTrace) {
  const Fitted& f = FittedPreset("double-gauss-50");
  static GhostMesh scratch;
  const double pxPerMm = PixelsPerMm(f.system);
  int compared = 0;
  for (int g : {5, 12, 20, 30}) {
    const GhostFrameInput in = Input(f, 8.0, 10.0);
    GhostFigures figures;
    ComputeGhostFigures(f.system, g, kGreen, in, &scratch, &figures);
    if (figures.empty || f.system.ghosts[g].channels[kGreen].restricted[0]) continue;
    constexpr int kSide = 300;
    const double* b = scratch.entranceBox;
    const TraceClips clips = {true, 1.0, &in.iris, in.azimuth};
    double sum = 0.0, sx = 0.0, sy = 0.0, x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i < kSide; ++i) {
        const double x = b[0] + (b[1] - b[0]) * (i + 0.5) / kSide;
        const double y = b[2] + (b[3] - b[2]) * (j + 0.5) / kSide;
        TraceResult r;
        if (TraceRay3d(f.lens, RouteOf(f, g), clips, x, y, in.tanTheta, &r) !=
            TraceFate::Landed) {
          continue;
        }
        sum += r.transmission;
        sx += r.transmission * r.landingX;
        sy += r.transmission * r.landingY;
        x0 = std::min(x0, r.landingX);
        x1 = std::max(x1, r.landingX);
        y0 = std::min(y0, r.landingY);
        y1 = std::max(y1, r.landingY);
      }
    }
    SCOPED_TRACE(g);
    ASSERT_GT(sum, 0.0);
    EXPECT_NEAR(figures.centreX * pxPerMm, sx / sum * pxPerMm, 1.0);
    EXPECT_NEAR(figures.centreY * pxPerMm, sy / sum * pxPerMm, 1.0);
    // The figures sample the mesh's box at about 160 points a side: an
    // extent is found to about one such step, a 160th of the ghost's size.
    const double step = std::max(x1 - x0, y1 - y0) * pxPerMm / 160.0;
    EXPECT_NEAR(figures.extent[0] * pxPerMm, x0 * pxPerMm, 2.0 + step);
    EXPECT_NEAR(figures.extent[1] * pxPerMm, x1 * pxPerMm, 2.0 + step);
    EXPECT_NEAR(figures.extent[2] * pxPerMm, y0 * pxPerMm, 2.0 + step);
    EXPECT_NEAR(figures.extent[3] * pxPerMm, y1 * pxPerMm, 2.0 + step);
    EXPECT_GE(figures.peak, 1.0);
    ++compared;
  }
  EXPECT_GE(compared, 3);
}

// Stopped down to the inner reach a ghost is drawn from its inner fits, a
// hair wider open from the full ones: across that step every ghost keeps its
// flux (to the flux goal's 10 %), its place (to 1 px at the demo's scale) and
// its extent (to 1 px and a 1 % of its size, the printed figures sampling
// its entrance box at about 160 points a side), so that closing the iris
// past it moves nothing on screen.
TEST(GhostMesh, StoppingDownOntoTheInnerFitsMovesNoGhost) {
  const Fitted& f = FittedPreset("double-gauss-50");
  static GhostMesh scratch;
  const double pxPerMm = PixelsPerMm(f.system);
  // A round opening's radius is the full stop's times N_full / N.
  const double reachFNumber =
      f.system.fullFNumber * f.system.fullStopRadius / f.system.innerReach;
  int compared = 0;
  for (const double degrees : {0.0, 10.0}) {
    const GhostFrameInput inner = Input(f, reachFNumber * 1.001, degrees);
    const GhostFrameInput full = Input(f, reachFNumber * 0.999, degrees);
    const double brightest = BrightestFlux(f, full);
    for (int g = 0; g < f.system.count; ++g) {
      const GhostFitChannel& ch = f.system.ghosts[g].channels[kGreen];
      GhostFigures a, b;
      ComputeGhostFigures(f.system, g, kGreen, full, &scratch, &a);
      ComputeGhostFigures(f.system, g, kGreen, inner, &scratch, &b);
      if (!ch.hasInner || ch.restricted[0] || a.empty || a.flux < 0.01 * brightest) continue;
      SCOPED_TRACE(::testing::Message() << "ghost " << f.system.ghosts[g].second << "-"
                                        << f.system.ghosts[g].first << " at " << degrees);
      ASSERT_FALSE(b.empty);
      EXPECT_NEAR(b.flux / a.flux, 1.0, 0.1);
      EXPECT_NEAR(b.centreX * pxPerMm, a.centreX * pxPerMm, 1.0);
      EXPECT_NEAR(b.centreY * pxPerMm, a.centreY * pxPerMm, 1.0);
      const double size = std::max(a.extent[1] - a.extent[0], a.extent[3] - a.extent[2]) * pxPerMm;
      for (int e = 0; e < 4; ++e) {
        EXPECT_NEAR(b.extent[e] * pxPerMm, a.extent[e] * pxPerMm, 1.0 + 0.01 * size) << "extent " << e;
      }
      ++compared;
    }
  }
  EXPECT_GE(compared, 40);
}

// Past 35 degrees a ghost fades out; past the fits' 36 it is gone.
TEST(GhostMesh, GhostsFadeOutPastTheFittedAngles) {
  const Fitted& f = FittedPreset("double-gauss-50");
  static GhostMesh mesh;
  int fading = 0;
  for (int g = 0; g < f.system.count; ++g) {
    BuildGhostMesh(f.system, g, kGreen, Input(f, 8.0, 34.0), &mesh);
    const double full = mesh.flux;
    BuildGhostMesh(f.system, g, kGreen, Input(f, 8.0, 35.5), &mesh);
    const double half = mesh.flux;
    BuildGhostMesh(f.system, g, kGreen, Input(f, 8.0, 36.5), &mesh);
    EXPECT_TRUE(mesh.empty);
    if (full > 0.0 && half > 0.0) {
      EXPECT_LT(half, 0.75 * full) << g;
      ++fading;
    }
  }
  EXPECT_GT(fading, 3);
}

}  // namespace
