// The program's ghost meshes against the tests' exact 3-D trace, per ghost
// and channel of the double-Gauss at f/2, f/8 and f/16 and 0, 10 and 20
// degrees: vertices land within 1 px (p99) on the demo's view and cross the
// stop within 1 % of its radius; flux within 10 %, support overlap (IoU) at
// least 0.9 and the fullest histogram bin at the traced one or its
// neighbour, for every ghost of at least 1 % of the brightest's flux. Then
// what the picture must show: a rim-clipped ghost is the traced cat's eye,
// one stop down halves an unclipped ghost's flux, and the stop turns with
// the light as the trace says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "optics/ghost_fit.h"
#include "tests/optics/exact_ghosts.h"
#include "tests/optics/optics_presets.h"
#include "tests/optics/oracle_compare.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUp = 0.5 * kPi;  // the light straight above the view's centre
constexpr int kRays = 256;
constexpr double kLandingPx = 1.0;  // p99 of the vertices' landing misses on the demo's view

// A preset and its fits, made once per test process.
struct Fitted {
  Lens lens;
  GhostFitSystem system;
  bool built;
};
std::unique_ptr<Fitted> Fit(const char* name) {
  auto fitted = std::make_unique<Fitted>();
  fitted->lens = PresetLens(name);
  fitted->built = BuildGhostFits(fitted->lens, &fitted->system);
  return fitted;
}
const Fitted& DoubleGauss() {
  static const std::unique_ptr<Fitted> fitted = Fit("double-gauss-50");
  return *fitted;
}

struct Case {
  double fnumber, degrees;
  int channel;
};

class GhostMeshesAgainstTheTrace : public testing::TestWithParam<Case> {};

TEST_P(GhostMeshesAgainstTheTrace, LandFluxAndCoverAsTraced) {
  const Case c = GetParam();
  const Fitted& dg = DoubleGauss();
  ASSERT_TRUE(dg.built);
  int checked = 0;
  for (const trace::GhostVersus& g :
       trace::CompareGhosts(dg.lens, dg.system, {c.fnumber, c.degrees, kUp, c.channel, kRays, true})) {
    SCOPED_TRACE(trace::Describe(g));
    EXPECT_LE(g.landingP99Px, kLandingPx);
    EXPECT_LE(g.stopP99Share, 0.01);
    if (g.exempt) continue;
    ASSERT_TRUE(g.tracedLit);
    ASSERT_FALSE(g.programEmpty);
    if (g.restricted) {
      // Its domain cut back: listed with its own figures, not held to these.
      std::printf("restricted: %s\n", trace::Describe(g).c_str());
      continue;
    }
    if (g.split) {
      // Its domain cut in two, both parts drawn: listed, and held to these.
      std::printf("split: %s\n", trace::Describe(g).c_str());
    }
    ++checked;
    EXPECT_NEAR(g.programFlux / g.tracedFlux, 1.0, 0.10);
    EXPECT_NEAR(g.figuresFlux / g.tracedFlux, 1.0, 0.10);
    // Supports are compared on a raster of 192 cells across each ghost, however
    // small, so that a ghost of a few pixels is judged by its shape, not by
    // the raster; the traced support reaches the half cell past its last rays.
    // A ghost under twice the landing's tolerance across is a point on screen:
    // its landing, checked above, is all there is to its place and shape.
    if (g.sizePx >= 2.0 * kLandingPx) {
      EXPECT_GE(g.iou, 0.9);
    }
    // The fullest bin: in either histogram, any bin as full as its fullest
    // within the counting error is a fullest bin (a flat or broad top has
    // many); one of the mesh's must lie at or next to one of the trace's.
    EXPECT_LE(g.peakBinsApart, 1);
  }
  EXPECT_GE(checked, 1);
}

constexpr Case kCases[] = {
    {2.0, 0.0, 0},  {2.0, 0.0, 1},  {2.0, 0.0, 2},  {2.0, 10.0, 0},  {2.0, 10.0, 1},  {2.0, 10.0, 2},
    {2.0, 20.0, 0}, {2.0, 20.0, 1}, {2.0, 20.0, 2}, {8.0, 0.0, 0},   {8.0, 0.0, 1},   {8.0, 0.0, 2},
    {8.0, 10.0, 0}, {8.0, 10.0, 1}, {8.0, 10.0, 2}, {8.0, 20.0, 0},  {8.0, 20.0, 1},  {8.0, 20.0, 2},
    {16.0, 0.0, 0}, {16.0, 0.0, 1}, {16.0, 0.0, 2}, {16.0, 10.0, 0}, {16.0, 10.0, 1}, {16.0, 10.0, 2},
    {16.0, 20.0, 0}, {16.0, 20.0, 1}, {16.0, 20.0, 2},
};
INSTANTIATE_TEST_SUITE_P(DoubleGauss, GhostMeshesAgainstTheTrace, testing::ValuesIn(kCases));

const trace::GhostVersus* Find(const std::vector<trace::GhostVersus>& ghosts, int back, int front) {
  for (const trace::GhostVersus& g : ghosts) {
    if (g.back == back && g.front == front) return &g;
  }
  return nullptr;
}

// Wide open at 20 degrees, the trace's brightest ghost that the rims cut (to
// under 80 % of its unclipped flux) is a cat's eye: lower than it is wide,
// and lower than unclipped. The mesh covers the same shape.
TEST(GhostMeshesAgainstTheTrace, CutACatsEyeWhereTheRimsClip) {
  const Fitted& dg = DoubleGauss();
  ASSERT_TRUE(dg.built);
  const double theta = 20.0 * kPi / 180.0;
  const trace::LensFigures figures = trace::FiguresOf(dg.lens);
  const trace::TraceSetup setup = trace::ChannelSetup(dg.lens, trace::kGreenChannel, 2.0, trace::IrisTurnOf(kUp));
  trace::TraceSetup unclipped = setup;
  unclipped.clipRims = false;
  trace::Path chosen = trace::kDirect;
  double brightest = 0.0, aspect = 0.0, freeAspect = 0.0;
  for (const trace::Path& path : trace::GhostPaths(dg.lens)) {
    const trace::GhostStats cut = trace::StatsOf(trace::TraceGhostGrid(setup, path, theta, 128), figures.pupilRadius);
    const trace::GhostStats free = trace::StatsOf(trace::TraceGhostGrid(unclipped, path, theta, 128), figures.pupilRadius);
    if (cut.lit && cut.flux < 0.8 * free.flux && cut.flux > brightest) {
      brightest = cut.flux;
      chosen = path;
      aspect = (cut.extent[3] - cut.extent[2]) / (cut.extent[1] - cut.extent[0]);
      freeAspect = (free.extent[3] - free.extent[2]) / (free.extent[1] - free.extent[0]);
    }
  }
  ASSERT_GE(chosen.back, 0);
  SCOPED_TRACE("ghost " + std::to_string(chosen.back) + "-" + std::to_string(chosen.front));
  EXPECT_LT(aspect, 0.8);
  EXPECT_LT(aspect, 0.9 * freeAspect);
  const auto ghosts = trace::CompareGhosts(dg.lens, dg.system, {2.0, 20.0, kUp, trace::kGreenChannel, kRays, true});
  const trace::GhostVersus* g = Find(ghosts, chosen.back, chosen.front);
  ASSERT_NE(g, nullptr);
  SCOPED_TRACE(trace::Describe(*g));
  EXPECT_GE(g->iou, 0.9);
  EXPECT_NEAR(g->programAspect / g->tracedAspect, 1.0, 0.1);
}

// One stop down: the flux of each ghost falls as the trace says, by half
// for those the stop alone limits (the flux is referred to the full pupil).
TEST(GhostMeshesAgainstTheTrace, PassHalfTheFluxOneStopDown) {
  const Fitted& dg = DoubleGauss();
  ASSERT_TRUE(dg.built);
  const auto open = trace::CompareGhosts(dg.lens, dg.system, {8.0, 0.0, kUp, trace::kGreenChannel, kRays, true});
  const auto down =
      trace::CompareGhosts(dg.lens, dg.system, {8.0 * std::sqrt(2.0), 0.0, kUp, trace::kGreenChannel, kRays, true});
  int halved = 0;
  for (const trace::GhostVersus& g : open) {
    const trace::GhostVersus* h = Find(down, g.back, g.front);
    if (g.exempt || h == nullptr || h->exempt) continue;
    SCOPED_TRACE(trace::Describe(g) + "\n" + trace::Describe(*h));
    const double traced = h->tracedFlux / g.tracedFlux;
    EXPECT_NEAR(h->programFlux / g.programFlux, traced, 0.05);
    halved += std::fabs(traced - 0.5) < 0.02 ? 1 : 0;
  }
  EXPECT_GE(halved, 10);
}

// The light off to one side: the stop turns under the ghosts with the light,
// as in the trace, so the hexagonal ghosts' supports match at f/16.
TEST(GhostMeshesAgainstTheTrace, TurnTheStopWithTheLight) {
  const Fitted& dg = DoubleGauss();
  ASSERT_TRUE(dg.built);
  int checked = 0;
  for (const double azimuth : {kUp + 0.3, kUp - 1.0, 0.2}) {
    for (const trace::GhostVersus& g :
         trace::CompareGhosts(dg.lens, dg.system, {16.0, 5.0, azimuth, trace::kGreenChannel, kRays, true})) {
      SCOPED_TRACE("azimuth " + std::to_string(azimuth) + ": " + trace::Describe(g));
      EXPECT_LE(g.stopP99Share, 0.01);
      if (g.exempt) continue;
      EXPECT_GE(g.iou, 0.9);
      ++checked;
    }
  }
  EXPECT_GE(checked, 30);
}

}  // namespace

namespace {

// Five blades have no half-turn symmetry: the stop crossings must be turned
// into the iris's frame as the lens holds it. The meridional +y is the
// rays' sideways travel, away from the light; with the light at azimuth phi
// on screen (the picture upright, as the lens is), that is the direction
// phi + pi in the lens, so a crossing turns by phi + pi / 2.
TEST(GhostMeshesAgainstTheTrace, TurnAFiveBladedIrisAsTheLensHoldsIt) {
  static const std::unique_ptr<Fitted> triplet = Fit("cooke-triplet");
  ASSERT_TRUE(triplet->built);
  for (const double azimuth : {kUp, kUp + 0.3}) {
    for (const trace::GhostVersus& g :
         trace::CompareGhosts(triplet->lens, triplet->system, {16.0, 5.0, azimuth, trace::kGreenChannel, kRays, false})) {
      SCOPED_TRACE("azimuth " + std::to_string(azimuth) + ": " + trace::Describe(g));
      EXPECT_LE(g.stopP99Share, 0.01);
      if (!g.exempt) {
        EXPECT_GE(g.iou, 0.9);
      }
    }
  }
}

}  // namespace
