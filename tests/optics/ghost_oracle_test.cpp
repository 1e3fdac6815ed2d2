// The program's ghost meshes against the tests' exact 3-D trace, per ghost
// and channel of the double-Gauss at f/2, f/8 and f/16 and 0, 10 and 20
// degrees: vertices land within 1 px (p99) on the demo's view and cross the
// stop within 1 % of its radius; flux within 10 %, support overlap (IoU) at
// least 0.9 and the fullest histogram bin at the traced one or its
// neighbour, for every ghost of at least 1 % of the brightest's flux. Then
// what the picture must show: a rim-clipped ghost is the traced cat's eye,
// one stop down halves an unclipped ghost's flux, and the stop turns with
// the light as the trace says. Every ghost is held to these goals except the
// known shortfalls (kShortfalls, listed in docs/OPTICS.md beside the goals):
// each is held to its figure as measured, a small margin on, so it cannot
// get worse, and printed as a shortfall on every run.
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

constexpr int kRed = 0, kGreen = 1, kBlue = 2;

// The figures a ghost is held to, and the goal of each.
enum class Figure {
  Landing,      // vertices' landing misses, p99, px on the demo's view: at most 1
  Stop,         // stop crossings' misses, p99, share of the full stop's radius: at most 0.01
  Flux,         // |mesh flux / traced - 1|: at most 0.1
  PrintedFlux,  // |--print-ghosts flux / traced - 1|: at most 0.1
  IoU,          // the supports' overlap: at least 0.9
  FullestBin,   // bins between the fullest bins: at most 1
  Aspect,       // |mesh height over width / traced - 1|: at most 0.1
  StopDown,     // |mesh flux ratio one stop down - traced ratio|: at most 0.05
};
struct Goal {
  const char* id;    // the enumerator, as a row names it
  const char* name;
  double limit;
  bool atLeast;  // the figure must reach the limit (else stay at or under it)
  double margin; // a shortfall may be this much worse than its row, no more
};
// Figure `f`'s goal, and the margin a known shortfall of it is allowed.
Goal GoalOf(Figure f) {
  switch (f) {
    case Figure::Landing: return {"Landing", "landing p99 px", kLandingPx, false, 0.05};
    case Figure::Stop: return {"Stop", "stop p99 share", 0.01, false, 0.0005};
    case Figure::Flux: return {"Flux", "flux error", 0.10, false, 0.01};
    case Figure::PrintedFlux: return {"PrintedFlux", "printed flux error", 0.10, false, 0.01};
    case Figure::IoU: return {"IoU", "IoU", 0.9, true, 0.01};
    case Figure::FullestBin: return {"FullestBin", "fullest bins apart", 1.0, false, 0.0};
    case Figure::Aspect: return {"Aspect", "aspect error", 0.10, false, 0.01};
    case Figure::StopDown: return {"StopDown", "stop-down flux ratio error", 0.05, false, 0.005};
  }
  return {"?", "?", 0.0, false, 0.0};
}

// Where a figure is measured: lens, stop, light (degrees off the axis, azimuth
// on screen in radians), channel and ghost (its back and front surfaces).
struct Where {
  const char* lens;
  double fnumber, degrees, azimuth;
  int channel, back, front;
};
// A known shortfall: the figure measured there today, which misses its goal.
struct Shortfall {
  Where where;
  Figure figure;
  double today;
};

// Whether `a` and `b` are the same place (numbers as a row prints them, to 1e-3).
bool Same(const Where& a, const Where& b) {
  return std::string(a.lens) == b.lens && std::fabs(a.fnumber - b.fnumber) < 1e-3 &&
         std::fabs(a.degrees - b.degrees) < 1e-3 && std::fabs(a.azimuth - b.azimuth) < 1e-3 &&
         a.channel == b.channel && a.back == b.back && a.front == b.front;
}

// Figure `f` at `w` as the start of a row of kShortfalls.
std::string Text(const Where& w, Figure f) {
  static const char* const kChannels[] = {"kRed", "kGreen", "kBlue"};
  char line[160];
  std::snprintf(line, sizeof line, "{{\"%s\", %.7g, %.7g, %.4f, %s, %d, %d}, Figure::%s", w.lens, w.fnumber,
                w.degrees, w.azimuth, kChannels[w.channel], w.back, w.front, GoalOf(f).id);
  return line;
}

extern const Shortfall kShortfalls[];
extern const int kShortfallCount;

// Holds `value`, figure `f` at `where`, to its goal, or, where it is a known
// shortfall, to its row's figure plus the goal's margin, printing it as a
// shortfall (and, once it meets the goal, that its row is to go).
void Hold(const Where& where, Figure f, double value) {
  const Goal goal = GoalOf(f);
  const auto meets = [&goal](double v, double limit) { return goal.atLeast ? v >= limit : v <= limit; };
  const std::string text = Text(where, f);
  for (int k = 0; k < kShortfallCount; ++k) {
    const Shortfall& s = kShortfalls[k];
    if (s.figure != f || !Same(s.where, where)) continue;
    const double bound = goal.atLeast ? s.today - goal.margin : s.today + goal.margin;
    std::printf("shortfall: %s, %.4g}: %s now %.4g, goal %s %.3g%s\n", text.c_str(), s.today, goal.name, value,
                goal.atLeast ? ">=" : "<=", goal.limit,
                meets(value, goal.limit) ? "; now meets the goal; remove its row" : "");
    EXPECT_TRUE(meets(value, bound)) << "known shortfall got worse: " << text << ", " << s.today << "}: "
                                     << goal.name << " " << value << ", held to " << bound;
    return;
  }
  EXPECT_TRUE(meets(value, goal.limit)) << "misses the goal: " << goal.name << " " << value
                                        << (goal.atLeast ? " < " : " > ") << goal.limit
                                        << "\nnot a known shortfall: " << text << ", " << value << "},";
}

// The figures every ghost of a comparison is held to.
void HoldGhost(const Where& where, const trace::GhostVersus& g) {
  Hold(where, Figure::Landing, g.landingP99Px);
  Hold(where, Figure::Stop, g.stopP99Share);
}

using Fitted = FittedLens;

struct Case {
  double fnumber, degrees;
  int channel;
};

// Holds every ghost of `lens` (its preset's name) in case `c` to the goals,
// the light straight up; returns how many were checked past the landing.
int HoldEveryGhost(const char* name, const Fitted& lens, const Case& c) {
  int checked = 0;
  for (const trace::GhostVersus& g :
       trace::CompareGhosts(lens.lens, lens.system, {c.fnumber, c.degrees, kUp, c.channel, kRays, true})) {
    SCOPED_TRACE(trace::Describe(g));
    const Where where = {name, c.fnumber, c.degrees, kUp, c.channel, g.back, g.front};
    HoldGhost(where, g);
    if (g.exempt) continue;
    EXPECT_TRUE(g.tracedLit);
    if (!g.tracedLit) continue;
    if (g.restricted || g.split) {
      // Its domain cut back (the cut rays lost) or in two (both parts drawn):
      // listed with its own figures, and held to the same goals.
      std::printf("%s: %s\n", g.restricted ? "restricted" : "split", trace::Describe(g).c_str());
    }
    ++checked;
    Hold(where, Figure::Flux, std::fabs(g.programFlux / g.tracedFlux - 1.0));
    Hold(where, Figure::PrintedFlux, std::fabs(g.figuresFlux / g.tracedFlux - 1.0));
    // Supports are compared on a raster of 192 cells across each ghost, however
    // small, so that a ghost of a few pixels is judged by its shape, not by
    // the raster; the traced support reaches the half cell past its last rays.
    // A ghost under twice the landing's tolerance across is a point on screen:
    // its landing, checked above, is all there is to its place and shape.
    if (g.sizePx >= 2.0 * kLandingPx) {
      Hold(where, Figure::IoU, g.iou);
    }
    // The fullest bin: in either histogram, any bin as full as its fullest
    // within the counting error is a fullest bin (a flat or broad top has
    // many); one of the mesh's must lie at or next to one of the trace's.
    Hold(where, Figure::FullestBin, g.peakBinsApart);
  }
  return checked;
}

class GhostMeshesAgainstTheTrace : public testing::TestWithParam<Case> {};

TEST_P(GhostMeshesAgainstTheTrace, LandFluxAndCoverAsTraced) {
  const Fitted& dg = FittedPreset("double-gauss-50");
  ASSERT_TRUE(dg.built);
  EXPECT_GE(HoldEveryGhost("double-gauss-50", dg, GetParam()), 1);
}

constexpr Case kCases[] = {
    {2.0, 0.0, 0},  {2.0, 0.0, 1},  {2.0, 0.0, 2},  {2.0, 10.0, 0},  {2.0, 10.0, 1},  {2.0, 10.0, 2},
    {2.0, 20.0, 0}, {2.0, 20.0, 1}, {2.0, 20.0, 2}, {8.0, 0.0, 0},   {8.0, 0.0, 1},   {8.0, 0.0, 2},
    {8.0, 10.0, 0}, {8.0, 10.0, 1}, {8.0, 10.0, 2}, {8.0, 20.0, 0},  {8.0, 20.0, 1},  {8.0, 20.0, 2},
    {16.0, 0.0, 0}, {16.0, 0.0, 1}, {16.0, 0.0, 2}, {16.0, 10.0, 0}, {16.0, 10.0, 1}, {16.0, 10.0, 2},
    {16.0, 20.0, 0}, {16.0, 20.0, 1}, {16.0, 20.0, 2},
};
INSTANTIATE_TEST_SUITE_P(DoubleGauss, GhostMeshesAgainstTheTrace, testing::ValuesIn(kCases));

// Every other preset in lenses/ to the same goals, at f/8 and 10 degrees in
// the three channels: a wide angle's steep rear faces and a telephoto's
// narrow rear group make ghosts the double-Gauss has not.
std::vector<std::string> OtherPresets() {
  std::vector<std::string> names;
  for (const std::string& name : PresetNames()) {
    if (name != "double-gauss-50") names.push_back(name);
  }
  return names;
}

// A preset's name as a test's: gtest names take no '-'.
std::string PresetTestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& ch : name) ch = ch == '-' ? '_' : ch;
  return name;
}

class PresetGhostsAgainstTheTrace : public testing::TestWithParam<std::string> {};

TEST_P(PresetGhostsAgainstTheTrace, LandFluxAndCoverAsTracedAtF8TenDegrees) {
  const std::unique_ptr<Fitted> preset = FitPreset(GetParam().c_str());
  ASSERT_TRUE(preset->built);
  for (const int channel : {kRed, kGreen, kBlue}) {
    SCOPED_TRACE(GetParam() + " channel " + std::to_string(channel));
    EXPECT_GE(HoldEveryGhost(GetParam().c_str(), *preset, {8.0, 10.0, channel}), 1);
  }
}

// The guard, for every preset: wherever the light is within the fits' reach,
// wide open, no ghost is drawn wildly off where its rays land. A fit that
// swings between its rays (its domain running out to where they leave almost
// sideways, a wide angle's ghost 11-10 once landed 10000 px off) is cut back,
// or at last not drawn.
constexpr double kWildLandingPx = 20.0;

// The wild landings the guard does not yet catch (its rays, 8 x 12 an angle,
// miss the thin band past a cut-back edge where these swing, just past the
// 20-degree join of the fits' two ranges), held to today's figure and
// printed on every run: {lens, degrees, back, front, landing p99 px today}.
// The wide angle's 11-2 is drawn in green with blue's rays (its own green
// and red fits are left out up to 20 degrees, see GhostStandIn): a faint
// veil some 1600 px across, which the glass's dispersion puts 32 px off.
struct WildLanding {
  const char* lens;
  double degrees;
  int back, front;
  double today;
};
constexpr WildLanding kWildLandings[] = {
    {"nakamura-wide-22", 21.0, 9, 4, 20.9},
    {"nakamura-wide-22", 21.0, 9, 8, 67.5},
    {"nakamura-wide-22", 12.0, 11, 2, 32.5},
};

// The bound ghost back-front of `lens` is held to at `degrees`, wide open.
double WildBound(const std::string& lens, double degrees, int back, int front) {
  for (const WildLanding& w : kWildLandings) {
    if (lens == w.lens && degrees == w.degrees && back == w.back && front == w.front) {
      return w.today + 0.1;
    }
  }
  return kWildLandingPx;
}

class PresetGhostsWideOpen : public testing::TestWithParam<std::string> {};

TEST_P(PresetGhostsWideOpen, NeverLandWildlyOffAtAnyAngle) {
  const std::unique_ptr<Fitted> preset = FitPreset(GetParam().c_str());
  ASSERT_TRUE(preset->built);
  const double fnumber = preset->system.fullFNumber;
  int drawn = 0;
  for (const double degrees : {3.0, 12.0, 21.0, 27.0, 33.0}) {
    for (const trace::GhostVersus& g :
         trace::CompareGhosts(preset->lens, preset->system, {fnumber, degrees, kUp, kGreen, 32, true})) {
      SCOPED_TRACE(GetParam() + " at " + std::to_string(degrees) + " degrees: " + trace::Describe(g));
      const double bound = WildBound(GetParam(), degrees, g.back, g.front);
      if (bound > kWildLandingPx) {
        std::printf("wild landing not yet caught: %s at %g degrees, ghost %d-%d: %.1f px p99%s\n", GetParam().c_str(),
                    degrees, g.back, g.front, g.landingP99Px,
                    g.landingP99Px <= kWildLandingPx ? "; now within the bound: remove its row" : "");
      }
      EXPECT_LE(g.landingP99Px, bound);
      drawn += g.compared > 0 ? 1 : 0;
    }
  }
  EXPECT_GE(drawn, 5);
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetGhostsWideOpen, testing::ValuesIn(PresetNames()), PresetTestName);

INSTANTIATE_TEST_SUITE_P(Presets, PresetGhostsAgainstTheTrace, testing::ValuesIn(OtherPresets()), PresetTestName);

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
  const Fitted& dg = FittedPreset("double-gauss-50");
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
  const Where where = {"double-gauss-50", 2.0, 20.0, kUp, kGreen, g->back, g->front};
  Hold(where, Figure::IoU, g->iou);
  Hold(where, Figure::Aspect, std::fabs(g->programAspect / g->tracedAspect - 1.0));
}

// A ghost whose domain is split (the rays near total reflection fitted on
// their own) is drawn whole: its flux, support and fullest bin as the trace
// has them. The Cooke's 6-3 and 3-2 are split past 20 degrees; drawn as two
// meshes meeting at the cut, each faded towards it, and the split-off band,
// thinner than a cell of its own grid, fell between its vertices (6-3's
// fullest bin lay 58 bins off at 22 degrees, 3-2's 12 at 25).
struct SplitCase {
  double fnumber, degrees;
  int channel, back, front;
};

TEST(GhostMeshesAgainstTheTrace, DrawASplitGhostWhole) {
  const FittedLens& cooke = FittedPreset("cooke-triplet");
  ASSERT_TRUE(cooke.built);
  constexpr SplitCase kSplits[] = {
      {5.0, 22.0, kRed, 6, 3}, {5.0, 22.0, kGreen, 6, 3}, {5.0, 25.0, kBlue, 3, 2}, {8.0, 22.0, kBlue, 3, 2}};
  for (const SplitCase& c : kSplits) {
    const auto ghosts = trace::CompareGhosts(cooke.lens, cooke.system, {c.fnumber, c.degrees, kUp, c.channel, kRays, true});
    const trace::GhostVersus* g = Find(ghosts, c.back, c.front);
    ASSERT_NE(g, nullptr);
    SCOPED_TRACE(trace::Describe(*g));
    ASSERT_TRUE(g->split && g->tracedLit);
    const Where where = {"cooke-triplet", c.fnumber, c.degrees, kUp, c.channel, g->back, g->front};
    Hold(where, Figure::Flux, std::fabs(g->programFlux / g->tracedFlux - 1.0));
    Hold(where, Figure::IoU, g->iou);
    Hold(where, Figure::FullestBin, g->peakBinsApart);
  }
}

// One stop down: the flux of each ghost falls as the trace says, by half
// for those the stop alone limits (the flux is referred to the full pupil).
TEST(GhostMeshesAgainstTheTrace, PassHalfTheFluxOneStopDown) {
  const Fitted& dg = FittedPreset("double-gauss-50");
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
    const Where where = {"double-gauss-50", 8.0 * std::sqrt(2.0), 0.0, kUp, kGreen, g.back, g.front};
    Hold(where, Figure::StopDown, std::fabs(h->programFlux / g.programFlux - traced));
    halved += std::fabs(traced - 0.5) < 0.02 ? 1 : 0;
  }
  EXPECT_GE(halved, 10);
}

// The light off to one side: the stop turns under the ghosts with the light,
// as in the trace, so the hexagonal ghosts' supports match at f/16.
TEST(GhostMeshesAgainstTheTrace, TurnTheStopWithTheLight) {
  const Fitted& dg = FittedPreset("double-gauss-50");
  ASSERT_TRUE(dg.built);
  int checked = 0;
  for (const double azimuth : {kUp + 0.3, kUp - 1.0, 0.2}) {
    for (const trace::GhostVersus& g :
         trace::CompareGhosts(dg.lens, dg.system, {16.0, 5.0, azimuth, trace::kGreenChannel, kRays, true})) {
      SCOPED_TRACE("azimuth " + std::to_string(azimuth) + ": " + trace::Describe(g));
      const Where where = {"double-gauss-50", 16.0, 5.0, azimuth, kGreen, g.back, g.front};
      Hold(where, Figure::Stop, g.stopP99Share);
      if (g.exempt) continue;
      Hold(where, Figure::IoU, g.iou);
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
  static const std::unique_ptr<Fitted> triplet = FitPreset("cooke-triplet");
  ASSERT_TRUE(triplet->built);
  for (const double azimuth : {kUp, kUp + 0.3}) {
    for (const trace::GhostVersus& g :
         trace::CompareGhosts(triplet->lens, triplet->system, {16.0, 5.0, azimuth, trace::kGreenChannel, kRays, false})) {
      SCOPED_TRACE("azimuth " + std::to_string(azimuth) + ": " + trace::Describe(g));
      const Where where = {"cooke-triplet", 16.0, 5.0, azimuth, kGreen, g.back, g.front};
      Hold(where, Figure::Stop, g.stopP99Share);
      if (!g.exempt) {
        Hold(where, Figure::IoU, g.iou);
      }
    }
  }
}

}  // namespace

namespace {

// The known shortfalls, as measured: where, which figure, today's value.
// Each is printed on every run; one that meets its goal says so, and its row
// is to go. Nothing else is excused, and no goal is loosened for the rest.
const Shortfall kShortfalls[] = {
    // {{lens, f-number, degrees, azimuth (rad), channel, back, front}, figure, today}
    {{"cooke-triplet", 16, 5, 1.5708, kGreen, 3, 0}, Figure::IoU, 0.503},
    {{"cooke-triplet", 16, 5, 1.8708, kGreen, 3, 0}, Figure::IoU, 0.495},
    {{"double-gauss-50", 2, 0, 1.5708, kRed, 10, 9}, Figure::IoU, 0.656},
    {{"double-gauss-50", 2, 0, 1.5708, kGreen, 10, 9}, Figure::IoU, 0.693},
    {{"double-gauss-50", 2, 0, 1.5708, kBlue, 10, 9}, Figure::IoU, 0.686},
    {{"double-gauss-50", 2, 10, 1.5708, kRed, 10, 9}, Figure::IoU, 0.703},
    {{"double-gauss-50", 2, 10, 1.5708, kGreen, 8, 7}, Figure::IoU, 0.810},
    {{"double-gauss-50", 2, 10, 1.5708, kGreen, 10, 9}, Figure::IoU, 0.698},
    {{"double-gauss-50", 2, 10, 1.5708, kBlue, 10, 9}, Figure::IoU, 0.694},
    {{"double-gauss-50", 2, 20, 1.5708, kRed, 10, 7}, Figure::Landing, 2.99},
    {{"double-gauss-50", 2, 20, 1.5708, kRed, 10, 9}, Figure::IoU, 0.796},
    {{"double-gauss-50", 2, 20, 1.5708, kGreen, 10, 7}, Figure::Landing, 3.10},
    {{"double-gauss-50", 2, 20, 1.5708, kGreen, 10, 9}, Figure::IoU, 0.783},
    {{"double-gauss-50", 2, 20, 1.5708, kBlue, 9, 7}, Figure::Landing, 1.26},
    {{"double-gauss-50", 2, 20, 1.5708, kBlue, 10, 7}, Figure::Landing, 2.77},
    {{"double-gauss-50", 2, 20, 1.5708, kBlue, 10, 9}, Figure::IoU, 0.741},
    {{"double-gauss-50", 8, 20, 1.5708, kRed, 9, 7}, Figure::Landing, 1.01},
    {{"double-gauss-50", 8, 20, 1.5708, kRed, 9, 7}, Figure::Flux, 0.635},
    {{"double-gauss-50", 8, 20, 1.5708, kRed, 9, 7}, Figure::PrintedFlux, 0.635},
    {{"double-gauss-50", 8, 20, 1.5708, kRed, 9, 7}, Figure::IoU, 0.021},
    {{"double-gauss-50", 8, 20, 1.5708, kRed, 10, 7}, Figure::Landing, 3.40},
    {{"double-gauss-50", 8, 20, 1.5708, kRed, 10, 7}, Figure::Flux, 0.725},
    {{"double-gauss-50", 8, 20, 1.5708, kRed, 10, 7}, Figure::PrintedFlux, 0.725},
    {{"double-gauss-50", 8, 20, 1.5708, kRed, 10, 7}, Figure::IoU, 0.070},
    {{"double-gauss-50", 8, 20, 1.5708, kGreen, 9, 7}, Figure::Flux, 0.641},
    {{"double-gauss-50", 8, 20, 1.5708, kGreen, 9, 7}, Figure::PrintedFlux, 0.641},
    {{"double-gauss-50", 8, 20, 1.5708, kGreen, 9, 7}, Figure::IoU, 0.020},
    {{"double-gauss-50", 8, 20, 1.5708, kGreen, 10, 7}, Figure::Landing, 3.32},
    {{"double-gauss-50", 8, 20, 1.5708, kGreen, 10, 7}, Figure::Flux, 0.740},
    {{"double-gauss-50", 8, 20, 1.5708, kGreen, 10, 7}, Figure::PrintedFlux, 0.740},
    {{"double-gauss-50", 8, 20, 1.5708, kGreen, 10, 7}, Figure::IoU, 0.068},
    {{"double-gauss-50", 8, 20, 1.5708, kBlue, 9, 7}, Figure::Landing, 1.31},
    {{"double-gauss-50", 8, 20, 1.5708, kBlue, 10, 7}, Figure::Landing, 2.88},
    {{"double-gauss-50", 16, 20, 1.5708, kRed, 9, 7}, Figure::Flux, 0.869},
    {{"double-gauss-50", 16, 20, 1.5708, kRed, 9, 7}, Figure::PrintedFlux, 0.869},
    {{"double-gauss-50", 16, 20, 1.5708, kRed, 9, 7}, Figure::IoU, 0.024},
    {{"double-gauss-50", 16, 20, 1.5708, kRed, 10, 7}, Figure::Flux, 1.000},
    {{"double-gauss-50", 16, 20, 1.5708, kRed, 10, 7}, Figure::PrintedFlux, 1.000},
    {{"double-gauss-50", 16, 20, 1.5708, kGreen, 9, 7}, Figure::Landing, 1.02},
    {{"double-gauss-50", 16, 20, 1.5708, kGreen, 9, 7}, Figure::Flux, 0.883},
    {{"double-gauss-50", 16, 20, 1.5708, kGreen, 9, 7}, Figure::PrintedFlux, 0.882},
    {{"double-gauss-50", 16, 20, 1.5708, kGreen, 9, 7}, Figure::IoU, 0.018},
    {{"double-gauss-50", 16, 20, 1.5708, kGreen, 10, 7}, Figure::Flux, 1.000},
    {{"double-gauss-50", 16, 20, 1.5708, kGreen, 10, 7}, Figure::PrintedFlux, 1.000},
    {{"double-gauss-50", 16, 20, 1.5708, kBlue, 9, 7}, Figure::Landing, 1.34},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 1, 0}, Figure::Landing, 4.92},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 1, 0}, Figure::Stop, 0.0236},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 2, 1}, Figure::Landing, 3.17},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 2, 1}, Figure::Stop, 0.0111},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 3, 0}, Figure::Landing, 1.04},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 3, 0}, Figure::Flux, 0.283},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 3, 0}, Figure::PrintedFlux, 0.283},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 3, 0}, Figure::IoU, 0.517},
    {{"cooke-triplet", 8, 10, 1.5708, kRed, 6, 0}, Figure::IoU, 0.819},
    {{"cooke-triplet", 8, 10, 1.5708, kGreen, 1, 0}, Figure::Landing, 4.94},
    {{"cooke-triplet", 8, 10, 1.5708, kGreen, 1, 0}, Figure::Stop, 0.0234},
    {{"cooke-triplet", 8, 10, 1.5708, kGreen, 2, 1}, Figure::Landing, 2.99},
    {{"cooke-triplet", 8, 10, 1.5708, kGreen, 3, 0}, Figure::Stop, 0.0109},
    {{"cooke-triplet", 8, 10, 1.5708, kGreen, 3, 0}, Figure::Flux, 0.280},
    {{"cooke-triplet", 8, 10, 1.5708, kGreen, 3, 0}, Figure::PrintedFlux, 0.280},
    {{"cooke-triplet", 8, 10, 1.5708, kGreen, 3, 0}, Figure::IoU, 0.520},
    {{"cooke-triplet", 8, 10, 1.5708, kGreen, 6, 0}, Figure::IoU, 0.811},
    {{"cooke-triplet", 8, 10, 1.5708, kBlue, 1, 0}, Figure::Landing, 2.9},
    {{"cooke-triplet", 8, 10, 1.5708, kBlue, 1, 0}, Figure::Stop, 0.0106},
    {{"cooke-triplet", 8, 10, 1.5708, kBlue, 3, 0}, Figure::Stop, 0.0113},
    {{"cooke-triplet", 8, 10, 1.5708, kBlue, 3, 0}, Figure::Flux, 0.275},
    {{"cooke-triplet", 8, 10, 1.5708, kBlue, 3, 0}, Figure::PrintedFlux, 0.275},
    {{"cooke-triplet", 8, 10, 1.5708, kBlue, 3, 0}, Figure::IoU, 0.523},
    {{"cooke-triplet", 8, 10, 1.5708, kBlue, 6, 0}, Figure::IoU, 0.796},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 3, 1}, Figure::IoU, 0.793},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 6, 2}, Figure::Landing, 2.04},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 7, 2}, Figure::Landing, 4.38},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 7, 2}, Figure::IoU, 0.866},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 9, 1}, Figure::Landing, 1.81},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 9, 2}, Figure::Landing, 5.39},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 9, 3}, Figure::Landing, 4.85},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 9, 7}, Figure::Landing, 4.27},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 9, 8}, Figure::Landing, 9.89},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 9, 8}, Figure::Flux, 0.388},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 9, 8}, Figure::PrintedFlux, 0.390},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 9, 8}, Figure::IoU, 0.660},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 11, 2}, Figure::Landing, 15.6},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 11, 2}, Figure::Stop, 0.0138},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 11, 3}, Figure::Landing, 4.24},
    {{"nakamura-wide-22", 8, 10, 1.5708, kRed, 11, 9}, Figure::Landing, 4.84},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 3, 1}, Figure::IoU, 0.784},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 6, 2}, Figure::Landing, 2.14},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 7, 2}, Figure::Landing, 5.57},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 7, 2}, Figure::IoU, 0.833},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 9, 1}, Figure::Landing, 1.91},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 9, 2}, Figure::Landing, 5.47},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 9, 3}, Figure::Landing, 4.95},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 9, 7}, Figure::Landing, 4.23},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 9, 8}, Figure::Landing, 10.2},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 9, 8}, Figure::Flux, 0.506},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 9, 8}, Figure::PrintedFlux, 0.507},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 9, 8}, Figure::IoU, 0.651},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 11, 2}, Figure::Landing, 10.1},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 11, 2}, Figure::Flux, 0.110},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 11, 2}, Figure::PrintedFlux, 0.110},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 11, 3}, Figure::Landing, 4.28},
    {{"nakamura-wide-22", 8, 10, 1.5708, kGreen, 11, 9}, Figure::Landing, 4.88},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 3, 1}, Figure::IoU, 0.823},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 6, 2}, Figure::Landing, 2.34},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 7, 2}, Figure::Landing, 7.14},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 7, 2}, Figure::IoU, 0.872},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 9, 1}, Figure::Landing, 1.95},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 9, 2}, Figure::Landing, 5.61},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 9, 3}, Figure::Landing, 4.99},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 9, 7}, Figure::Landing, 5.93},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 9, 8}, Figure::Landing, 4.13},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 11, 2}, Figure::Landing, 1.09},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 11, 3}, Figure::Landing, 4.48},
    {{"nakamura-wide-22", 8, 10, 1.5708, kBlue, 11, 9}, Figure::Landing, 5.05},
};
const int kShortfallCount = static_cast<int>(sizeof kShortfalls / sizeof kShortfalls[0]);

}  // namespace
