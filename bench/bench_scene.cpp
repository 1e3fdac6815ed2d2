/*
 * Puts the program's real window and main-loop frame into fixed scenes so that they can be
 * measured. A caller installs the seam, opens the window, enters the scenario, settles, and then
 * draws the frames that count. Scenarios differ by pose and by program globals that EnterScenario
 * changes, and nothing here changes those back.
 */
#include "bench/bench_scene.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "driver/driver.h"
#include "flare/flare_outcome.h"
#include "flare/flare_watch.h"
#include "flare/lens_watch.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace {

struct ScenarioName {
  const char* name;
  Scenario scenario;
};

const ScenarioName kScenarioNames[] = {
    {"maze", Scenario::MazeFlare},     {"flare", Scenario::Flare},
    {"overlay", Scenario::MazeFlareOverlay}, {"occluded", Scenario::Occluded},
    {"outside", Scenario::Outside},
    {"soft", Scenario::Soft},          {"soft-half", Scenario::SoftHalf},
    {"watched", Scenario::Watched},    {"lens", Scenario::Lens},
};

// The default serves the scenarios that differ from start-up only by what EnterScenario switches,
// such as Flare or Lens.
const Pose& ScenarioPose(Scenario scenario) {
  switch (scenario) {
    case Scenario::Occluded: return kCylinderAcrossPose;
    case Scenario::Outside: return kLightOutsidePose;
    case Scenario::SoftHalf: return kSoftHalfCoveredPose;
    default: return kStartUpPose;
  }
}

// With soft occlusion on, what the light was drawn with: "soft-0.500".
const char* SoftFlareState() {
  // Static so that the returned pointer outlives the call; the next call overwrites the text.
  static char state[32];
  std::snprintf(state, sizeof state, "soft-%.3f", static_cast<double>(g_FlareOutcome.intensity));
  return state;
}

}  // namespace

// Leaves *scenario untouched when the name is unknown.
bool ParseScenario(const char* name, Scenario* scenario) {
  for (const ScenarioName& entry : kScenarioNames) {
    if (std::strcmp(entry.name, name) == 0) {
      *scenario = entry.scenario;
      return true;
    }
  }
  return false;
}

void InstallBenchSeam(Scenario scenario) {
  InstallPose(ScenarioPose(scenario));
  AnswerBoxesUnattended();
}

// The program leaves the swap interval to the driver; the benchmark measures
// frames, not the display's refresh, so its swaps never wait.
bool OpenBenchWindow() {
  if (!OpenProgramWindow()) {
    return false;
  }
  // The swap interval belongs to the current GL context, so the window has to be open first.
  PlatformSetSwapInterval(0);
  return true;
}

void EnterScenario(Scenario scenario) {
  DrawProgramFrame();
  switch (scenario) {
    case Scenario::Flare: g_MazeMode = 0; break;
    case Scenario::MazeFlareOverlay: g_ShowInfo = true; break;
    case Scenario::Outside: AimCamera(kLightOutsidePose); break;
    case Scenario::Soft:
    // Both need the same switch; the half-covered light comes from the pose installed earlier.
    case Scenario::SoftHalf: g_SoftOcclusion = true; break;
    // The built-in chain from its preset file: the frame is the start-up state's.
    case Scenario::Watched:
      WatchFlareFile("flares/builtin.toml");
      PollFlareFile();  // its first look reads the file, before any measured frame
      break;
    case Scenario::Lens:
      WatchLensFile("lenses/double-gauss-50.toml");
      PollLensFile();
      break;
    case Scenario::MazeFlare:
    case Scenario::Occluded: break;
  }
}

void DrawProgramFrame() { DrawFrames(1); }

// Keeps the event handling and the swap, so the difference from a program frame is the cost of the
// drawing and file polling.
void DrawEmptyFrame() {
  DispatchPendingEvents();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PlatformSwapBuffers(g_hDC);
}

void DrawProgramFrames(int count) { DrawFrames(count); }

void DrawEmptyFrames(int count) {
  for (int i = 0; i < count; ++i) {
    DrawEmptyFrame();
  }
}

// Same work as DrawProgramFrames under another name, which lets a profiler that selects by
// function leave these frames out.
void SettleProgram(int count) { DrawFrames(count); }

const char* ProbeFlare() {
  DrawFrames(1);
  // Outside is reported as such even with soft occlusion on. A fully hidden light inside the view
  // then reads "soft-0.000", not "occluded".
  if (g_FlareOutcome.sight != FlareSight::Outside && g_SoftOcclusion) {
    return SoftFlareState();
  }
  return FlareSightName(g_FlareOutcome.sight);
}

// Counts from the clock's own arbitrary epoch, so only differences between two calls mean
// anything.
double BenchSeconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}
