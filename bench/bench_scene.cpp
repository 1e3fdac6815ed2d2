#include "bench/bench_scene.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "camera/camera.h"
#include "flare/flare_watch.h"
#include "flare/lens_watch.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "platform/platform_script.h"
#include "scene/scene.h"

namespace {

// Clock readings that freeze the cylinder: at 0 ms its axis points at the eye
// and the light shows through the open tube; at 4500 ms it lies across the
// middle of the view (turned 90 degrees about x and y) and hides the light.
constexpr uint32_t kClockOpen = 0;
constexpr uint32_t kClockAcross = 4500;
// In the start-up state (maze on) the rim of the tube then covers half of the
// depth square around the light, whose centre pixel it leaves clear.
constexpr uint32_t kClockHalfCovered = 9393;
constexpr uint32_t kMazeSeed = 12345;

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

BoxAnswer AnswerBox(const char* text, const char* caption, BoxButtons buttons, BoxIcon) {
  if (buttons == BoxButtons::Ok) {
    std::fprintf(stderr, "box: %s: %s\n", caption, text);
    return BoxAnswer::Ok;
  }
  // The start-up question asks for fullscreen; every other question offers windowed mode.
  return std::strcmp(caption, kStartQuestionCaption) == 0 ? BoxAnswer::No : BoxAnswer::Yes;
}

// Nothing here quits: a Quit event is taken and has no effect.
void DispatchPendingEvents() {
  bool quit = false;
  while (HandlePendingEvent(&quit)) {
  }
}

uint32_t FrozenClock(Scenario scenario) {
  switch (scenario) {
    case Scenario::Occluded: return kClockAcross;
    case Scenario::SoftHalf: return kClockHalfCovered;
    default: return kClockOpen;
  }
}

// With soft occlusion on, what the light was drawn with: "soft-0.500".
const char* SoftFlareState() {
  static char state[32];
  std::snprintf(state, sizeof state, "soft-%.3f", static_cast<double>(g_FlareFade.intensity));
  return state;
}

}  // namespace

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
  const uint32_t clock = FrozenClock(scenario);
  PlatformScript& seam = ScriptedPlatform();
  seam.milliseconds = [clock] { return clock; };
  seam.tickCount = [] { return kMazeSeed; };
  seam.sleep = [](uint32_t) {};
  seam.messageBox = AnswerBox;
}

// The program leaves the swap interval to the driver; the benchmark measures
// frames, not the display's refresh, so its swaps never wait.
bool OpenProgramWindow() {
  if (!OpenFirstWindow(false)) {
    return false;
  }
  PlatformSetSwapInterval(0);
  return true;
}

void EnterScenario(Scenario scenario) {
  DrawProgramFrame();
  switch (scenario) {
    case Scenario::Flare: g_MazeMode = 0; break;
    case Scenario::MazeFlareOverlay: g_ShowInfo = true; break;
    case Scenario::Outside: g_Camera.m_Heading = 90.0f; break;
    case Scenario::Soft:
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

void DrawProgramFrame() {
  DispatchPendingEvents();
  bool done = false;  // nothing presses Escape or F1 here
  IdleIteration(&done);
}

void DrawEmptyFrame() {
  DispatchPendingEvents();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PlatformSwapBuffers(g_hDC);
}

void DrawProgramFrames(int count) {
  for (int i = 0; i < count; ++i) {
    DrawProgramFrame();
  }
}

void DrawEmptyFrames(int count) {
  for (int i = 0; i < count; ++i) {
    DrawEmptyFrame();
  }
}

void SettleProgram(int count) {
  for (int i = 0; i < count; ++i) {
    DrawProgramFrame();
  }
}

const char* ProbeFlare() {
  DispatchPendingEvents();
  DrawScene();
  // The flare draws with the depth test off, so the depth buffer and the
  // matrices are still those of its occlusion test.
  const char* state = "drawn";
  if (!g_Camera.SphereInFrustum(g_Camera.m_LightSourcePos, 1.0f)) {
    state = "outside";
  } else if (g_SoftOcclusion) {
    state = SoftFlareState();
  } else if (g_Camera.IsOccluded(g_Camera.m_LightSourcePos)) {
    state = "occluded";
  }
  PlatformSwapBuffers(g_hDC);
  return state;
}

double BenchSeconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}
