// Which ghosts a preset shows, against the tests' own exact trace
// (tests/optics/exact_ghosts.h, which shares no code with the program): with
// the light 10 degrees off the axis, every ghost the trace lights with at
// least 1 % of its brightest's flux is fitted and its mesh has light to draw
// (whether that reaches a level on screen is the exposure's business), with
// the traced flux (a ghost whose domain the program cut back is the oracle
// test's to judge); and no ghost the program lights that bright is one the
// trace leaves dark. Every preset in lenses/, at its own stop and at f/11.
// The only ghosts excused are the few the program leaves out because their
// fits miss held-out rays wildly (kDropped), each listed on every run.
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
constexpr double kTheta = 10.0 * kPi / 180.0;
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

// One ghost's traced and drawn figures, green, at kTheta.
struct Seen {
  int back, front;
  double tracedFlux;
  int tracedRays;      // the traced grid's rays that got through
  double programFlux;  // 0: no mesh
  bool lit;            // the mesh has a vertex with light to draw
  bool restricted;     // the program cut its domain back (its flux is the oracle test's to judge)
  bool dropped;        // the program left it out: its fits miss held-out rays wildly at 0..20 degrees
};

// The ghosts the program leaves out, green, at 0..20 degrees (see
// GhostFitChannel::dropped): each is printed on every run, and one that is
// drawn again says so, its row to go. No other ghost may be left out.
struct Dropped {
  const char* lens;
  int back, front;
};
constexpr Dropped kDropped[] = {
    {"nakamura-wide-22", 9, 4},
    {"nakamura-wide-22", 11, 2},
    {"sigler-telephoto-250", 5, 0},
    {"sigler-telephoto-250", 5, 1},
};

bool KnownDropped(const std::string& lens, int back, int front) {
  for (const Dropped& d : kDropped) {
    if (lens == d.lens && back == d.back && front == d.front) return true;
  }
  return false;
}

std::string Describe(const Seen& s, double brightest) {
  char line[200];
  std::snprintf(line, sizeof line, "ghost %d-%d: traced %.3g (%.2f %% of the brightest, %d rays), mesh %.3g, %s%s%s",
                s.back, s.front, s.tracedFlux, 100.0 * s.tracedFlux / brightest, s.tracedRays,
                s.programFlux, s.lit ? "lit" : "dark", s.restricted ? ", restricted" : "", s.dropped ? ", left out" : "");
  return line;
}

int GhostIndex(const GhostFitSystem& fits, int back, int front) {
  for (int g = 0; g < fits.count; ++g) {
    if (fits.ghosts[g].second == back && fits.ghosts[g].first == front) return g;
  }
  return -1;
}

// Every ghost of the lens in use at its current stop, the light straight up.
// The trace holds the iris as the lens does: the meridional +y, the rays'
// sideways travel, is the direction away from the light (kUp + pi).
std::vector<Seen> SeeGhosts(const Lens& lens) {
  const GhostFitSystem& fits = *LensGhostFits();
  const double pupil = trace::FiguresOf(lens).pupilRadius;
  const trace::TraceSetup setup = trace::ChannelSetup(lens, kGreen, LensFNumber(), kUp + 0.5 * kPi);
  const GhostFrameInput input = {std::tan(kTheta), kUp, LensIris(), kAutoExposureFocalPixels / fits.efl[kGreen]};
  static GhostMesh mesh;  // large: kept off the stack
  std::vector<Seen> seen;
  for (const trace::Path& path : trace::GhostPaths(lens)) {
    const trace::GhostStats traced = trace::StatsOf(trace::TraceGhostGrid(setup, path, kTheta, kTracedSide), pupil);
    Seen s = {path.back, path.front, traced.flux, traced.rays, 0.0, false, false, false};
    const int g = GhostIndex(fits, path.back, path.front);
    EXPECT_GE(g, 0) << "the program has no ghost " << path.back << "-" << path.front;
    // A ghost whose domain is split is drawn in two parts: its flux is theirs.
    for (int part = 0; g >= 0 && part < GhostPartCount(fits, g, kGreen, input.tanTheta); ++part) {
      BuildGhostMesh(fits, g, kGreen, input, &mesh, part);
      s.programFlux += mesh.empty ? 0.0 : mesh.flux;
      s.lit = s.lit || (!mesh.empty && BrightestGhostVertex(mesh) > 0.0);
    }
    s.restricted = g >= 0 && fits.ghosts[g].channels[kGreen].restricted;
    s.dropped = g >= 0 && fits.ghosts[g].channels[kGreen].dropped[0];
    seen.push_back(s);
  }
  return seen;
}

class PresetGhostsAgainstTrace : public testing::TestWithParam<std::string> {};

TEST_P(PresetGhostsAgainstTrace, DrawEveryGhostTheTraceLightsAt10Degrees) {
  static Lens lens;
  char message[512] = "";
  ASSERT_TRUE(ReadLensFile(LensPresetPath(GetParam()).c_str(), &lens, message, sizeof message)) << message;
  ResetLensExposureState();
  ASSERT_TRUE(UseLens(lens));
  ASSERT_NE(LensGhostFits(), nullptr);
  for (const double fnumber : {0.0, 11.0}) {
    if (fnumber > 0.0) SetLensFNumber(fnumber);
    SCOPED_TRACE(GetParam() + " at f/" + LensFNumberLabel());
    const std::vector<Seen> seen = SeeGhosts(lens);
    double brightest = 0.0, brightestShown = 0.0;
    for (const Seen& s : seen) {
      brightest = std::max(brightest, s.tracedFlux);
      brightestShown = std::max(brightestShown, s.lit ? s.programFlux : 0.0);
    }
    ASSERT_GT(brightest, 0.0);
    int lit = 0;
    for (const Seen& s : seen) {
      SCOPED_TRACE(Describe(s, brightest));
      const bool known = KnownDropped(GetParam(), s.back, s.front);
      if (s.dropped || known) {
        std::printf("%s: %s%s\n", GetParam().c_str(), Describe(s, brightest).c_str(),
                    s.dropped ? "" : "; drawn again: remove its row of kDropped");
        EXPECT_TRUE(known) << "left out, and not a known one";
        continue;
      }
      if (s.tracedFlux >= kLitShare * brightest) {
        ++lit;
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
    }
    EXPECT_GE(lit, 1);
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
