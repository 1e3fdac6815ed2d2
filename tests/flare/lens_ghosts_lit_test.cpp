// Which ghosts a preset shows, against the tests' own exact trace
// (tests/optics/exact_ghosts.h, which shares no code with the program): with
// the light 10 and 25 degrees off the axis, every ghost the trace lights with at
// least 1 % of its brightest's flux is fitted and its mesh has light to draw
// (whether that reaches a level on screen is the exposure's business), with
// the traced flux (at 10 degrees a ghost whose domain the program cut back
// is the oracle test's to judge); and no ghost the program lights that bright is one the
// trace leaves dark. Every preset in lenses/, at its own stop and at f/11.
// Up to 20 degrees none is left out (its fits missing held-out rays wildly).
// Past 20 degrees, where the accuracy checks end, some ghosts are still drawn
// with part of their light cut away (a straight edge across the ghost on
// screen); kShortfalls holds each to today's figure. A channel whose own fits
// are left out while a neighbour's are kept is drawn with the neighbour's
// rays (GhostStandIn) and is held here as any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flare/ghost_mesh_draw.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/lens_meshes.h"
#include "optics/auto_exposure.h"
#include "optics/ghost_mesh.h"
#include "optics/lens_file.h"
#include "tests/optics/exact_ghosts.h"
#include "tests/support/lens_presets.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngles[] = {10.0, 25.0};  // degrees
constexpr double kShortfallDegrees = 25.0;
constexpr double kUp = 0.5 * kPi;  // the light straight above the view's centre
constexpr int kGreen = 1;
constexpr int kTracedSide = 96;
constexpr double kLitShare = 0.01;    // of the brightest traced ghost's flux: must be drawn
constexpr double kDarkShare = 0.002;  // under this the trace counts a ghost dark
constexpr double kFluxTolerance = 0.25;
// A ghost whose traced grid keeps fewer rays than this is too small for it
// to give a flux (a tiny stopped-down ghost of the wide angle keeps 2): it
// must be drawn, its flux is not compared.
constexpr int kResolvedRays = 100;

// One ghost's traced and drawn figures, green, at one angle.
struct Seen {
  int back, front;
  double tracedFlux;
  int tracedRays;      // the traced grid's rays that got through
  double programFlux;  // 0: no mesh
  bool lit;            // the mesh has a vertex with light to draw
  bool restricted;     // drawn from the fits of 0..20 degrees, whose domain the program cut back
                       // (its flux is the oracle test's to judge; past them none judges it but this)
  bool cutAway;        // the range of angles drawing it is cut back, the rays cut away not drawn
  bool dropped;        // the program left it out: its fits miss held-out rays wildly at 0..20 degrees
};

// Ghosts that miss the goals above at 25 degrees, each held to its miss
// today: |drawn flux / traced flux - 1| (1: not drawn at all). A row may be
// tightened or removed, never loosened. Past 20 degrees a ghost cut back is
// held here like any other: the oracle test's checks end at 20. Most have
// their domain over 20-36 degrees cut back near total reflection (the
// channel's tirRim), the rays cut away not drawn (the channel's
// restricted[1]): a straight edge across the ghost on screen - the
// triplet's 6-5 and 6-0, the wide angle's 9-8, its brightest there, and
// 11-10. The double-Gauss's 9-7 and the wide angle's 3-1 at f/11 are
// restricted and not drawn.
struct Shortfall {
  const char* preset;
  const char* stop;  // the overlay's f-number label
  int back, front;
  double heldMiss;
};
constexpr Shortfall kShortfalls[] = {
    {"cooke-triplet", "5.0", 6, 0, 0.32},      {"cooke-triplet", "5.0", 6, 5, 0.49},
    {"double-gauss-50", "11", 9, 7, 1.0},      {"nakamura-wide-22", "2.7", 3, 1, 0.30},
    {"nakamura-wide-22", "2.7", 9, 7, 0.87},   {"nakamura-wide-22", "2.7", 9, 8, 0.98},
    {"nakamura-wide-22", "2.7", 11, 9, 0.60},  {"nakamura-wide-22", "2.7", 11, 10, 0.98},
    {"nakamura-wide-22", "2.7", 12, 9, 0.35},  {"nakamura-wide-22", "11", 3, 1, 1.0},
    {"nakamura-wide-22", "11", 9, 7, 0.89},    {"nakamura-wide-22", "11", 9, 8, 0.96},
    {"nakamura-wide-22", "11", 11, 9, 0.41},   {"nakamura-wide-22", "11", 11, 10, 0.65},
};

// The row of ghost back-front of `preset` at `degrees` and the stop in use;
// null when it has none.
const Shortfall* FindShortfall(const std::string& preset, double degrees, int back, int front) {
  for (const Shortfall& s : kShortfalls) {
    if (degrees == kShortfallDegrees && preset == s.preset &&
        std::string(LensFNumberLabel()) == s.stop && back == s.back && front == s.front) {
      return &s;
    }
  }
  return nullptr;
}

std::string Describe(const Seen& s, double brightest) {
  char line[200];
  std::snprintf(line, sizeof line, "ghost %d-%d: traced %.3g (%.2f %% of the brightest, %d rays), mesh %.3g, %s%s%s%s",
                s.back, s.front, s.tracedFlux, 100.0 * s.tracedFlux / brightest, s.tracedRays,
                s.programFlux, s.lit ? "lit" : "dark", s.restricted ? ", restricted" : "", s.cutAway ? ", cut back" : "",
                s.dropped ? ", left out" : "");
  return line;
}

int GhostIndex(const GhostFitSystem& fits, int back, int front) {
  for (int g = 0; g < fits.count; ++g) {
    if (fits.ghosts[g].second == back && fits.ghosts[g].first == front) return g;
  }
  return -1;
}

// Every ghost of the lens in use at its current stop, the light straight up
// at `theta` (radians) off the axis.
// The trace holds the iris as the lens does: the meridional +y, the rays'
// sideways travel, is the direction away from the light (kUp + pi).
std::vector<Seen> SeeGhosts(const Lens& lens, double theta) {
  const GhostFitSystem& fits = *LensGhostFits();
  const double pupil = trace::FiguresOf(lens).pupilRadius;
  const trace::TraceSetup setup = trace::ChannelSetup(lens, kGreen, LensFNumber(), kUp + 0.5 * kPi);
  const GhostFrameInput input = {std::tan(theta), kUp, LensIris(), kAutoExposureFocalPixels / fits.efl[kGreen]};
  static GhostMesh mesh;  // large: kept off the stack
  std::vector<Seen> seen;
  for (const trace::Path& path : trace::GhostPaths(lens)) {
    const trace::GhostStats traced = trace::StatsOf(trace::TraceGhostGrid(setup, path, theta, kTracedSide), pupil);
    Seen s = {path.back, path.front, traced.flux, traced.rays, 0.0, false, false, false, false};
    const int g = GhostIndex(fits, path.back, path.front);
    EXPECT_GE(g, 0) << "the program has no ghost " << path.back << "-" << path.front;
    // A ghost whose domain is split is drawn in two parts: its flux is theirs.
    for (int part = 0; g >= 0 && part < GhostPartCount(fits, g, kGreen, input.tanTheta); ++part) {
      BuildGhostMesh(fits, g, kGreen, input, &mesh, part);
      s.programFlux += mesh.empty ? 0.0 : mesh.flux;
      s.lit = s.lit || (!mesh.empty && BrightestGhostVertex(mesh) > 0.0);
    }
    const int range = GhostFitRange(fits, input.tanTheta);
    s.cutAway = g >= 0 && fits.ghosts[g].channels[kGreen].restricted[range];
    s.restricted = s.cutAway && range == 0;
    s.dropped = g >= 0 && GhostLeftOut(fits, g, kGreen, input.tanTheta);
    seen.push_back(s);
  }
  return seen;
}

// Holds one ghost at `degrees` to the goals above, or to its row's held
// miss; true when it counts as a ghost the trace lights. At 10 degrees none
// may be left out; past 20 a ghost left out is held as any other: the
// trace's lighting it is a fault (or a row).
bool CheckGhost(const std::string& preset, double degrees, const Seen& s, double brightest,
                double brightestShown) {
  SCOPED_TRACE(Describe(s, brightest));
  if (degrees != kShortfallDegrees && s.dropped) {
    ADD_FAILURE() << "left out: its fits miss held-out rays wildly";
    return false;
  }
  if (const Shortfall* held = FindShortfall(preset, degrees, s.back, s.front)) {
    const double miss = std::fabs(s.programFlux / s.tracedFlux - 1.0);
    std::printf("shortfall: %s f/%s ghost %d-%d at %.0f degrees: flux miss held at %.2f, "
                "now %.3f%s\n",
                held->preset, held->stop, s.back, s.front, kShortfallDegrees, held->heldMiss, miss,
                s.cutAway ? " (cut back, the rays cut away not drawn)" : "");
    if (s.lit && miss <= kFluxTolerance) {
      std::printf("  now meets the goal; remove its row\n");
    }
    EXPECT_LE(miss, held->heldMiss);
    return true;
  }
  if (s.tracedFlux >= kLitShare * brightest) {
    EXPECT_TRUE(s.lit);
    if (s.tracedRays >= kResolvedRays && !s.restricted) {
      EXPECT_NEAR(s.programFlux / s.tracedFlux, 1.0, kFluxTolerance);
    } else if (s.tracedRays >= kResolvedRays) {
      EXPECT_LE(s.programFlux, (1.0 + kFluxTolerance) * s.tracedFlux);
    }
  }
  if (s.lit && s.programFlux >= kLitShare * brightestShown) {
    EXPECT_GE(s.tracedFlux, kDarkShare * brightest);
  }
  return s.tracedFlux >= kLitShare * brightest;
}

class PresetGhostsAgainstTrace : public testing::TestWithParam<std::string> {};

TEST_P(PresetGhostsAgainstTrace, DrawEveryGhostTheTraceLights) {
  static Lens lens;
  char message[512] = "";
  ASSERT_TRUE(ReadLensFile(LensPresetPath(GetParam()).c_str(), &lens, message, sizeof message)) << message;
  ResetLensExposureState();
  ASSERT_TRUE(UseLens(lens));
  ASSERT_NE(LensGhostFits(), nullptr);
  for (const double fnumber : {0.0, 11.0}) {
    if (fnumber > 0.0) SetLensFNumber(fnumber);
    for (const double degrees : kAngles) {
      SCOPED_TRACE(GetParam() + " at f/" + LensFNumberLabel() + ", " + std::to_string(degrees) +
                   " degrees");
      const std::vector<Seen> seen = SeeGhosts(lens, degrees * kPi / 180.0);
      double brightest = 0.0, brightestShown = 0.0;
      for (const Seen& s : seen) {
        brightest = std::max(brightest, s.tracedFlux);
        brightestShown = std::max(brightestShown, s.lit ? s.programFlux : 0.0);
      }
      ASSERT_GT(brightest, 0.0);
      int lit = 0;
      for (const Seen& s : seen) {
        lit += CheckGhost(GetParam(), degrees, s, brightest, brightestShown) ? 1 : 0;
      }
      EXPECT_GE(lit, 1);
    }
  }
  StopUsingLens();
  ResetLensState();
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetGhostsAgainstTrace, testing::ValuesIn(LensPresetNames()),
                         [](const testing::TestParamInfo<std::string>& preset) {
                           std::string name = preset.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
