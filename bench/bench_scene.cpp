#include "bench/bench_scene.h"

#include <GL/gl.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "camera/camera.h"
#include "driver/driver.h"
#include "flare/flare_outcome.h"
#include "flare/flare_watch.h"
#include "flare/lens_chain.h"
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
    {"lens-10", Scenario::Lens10},     {"lens-sprites", Scenario::LensSprites},
    {"lens-sprites-10", Scenario::LensSprites10}, {"lens-moving", Scenario::LensMoving},
};

// The moving light's frames so far: the camera's turn past kLightTenDegreesPose
// is kMovingLightStep times this, modulo kMovingLightFrames. -1: the light stands.
int g_MovingFrame = -1;

constexpr const char* kBenchLens = "lenses/double-gauss-50.toml";

// The start-up state turned 10 degrees right: the light 10 degrees off the axis.
constexpr Pose kLightTenDegreesPose = {"light 10 degrees off the axis", 0, kPoseMazeSeed, 10.0f};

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

// What --print-flare prints for the bench's lens, in a file of its own that
// the flare watcher reads at once; the lens is then no longer in use, so only
// the printed chain draws. Returns false, having said why, when either fails.
bool WatchPrintedLensChain() {
  std::string said;
  if (!ReadLensIntoUse(kBenchLens, &said)) {
    std::fprintf(stderr, "bench: %s\n", said.c_str());
    return false;
  }
  const std::string text = PrintedLensFlare();
  StopUsingLens();
  char path[] = "/tmp/glarescope-bench-printed-XXXXXX";
  const int fd = mkstemp(path);
  const bool written = fd >= 0 && write(fd, text.data(), text.size()) ==
                                      static_cast<ssize_t>(text.size());
  if (fd >= 0) {
    close(fd);
  }
  if (written) {
    WatchFlareFile(path);
    PollFlareFile();  // its first look reads the file; the frozen clock brings no other
  }
  std::remove(path);
  return written;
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
  if (scenario == Scenario::Lens10 || scenario == Scenario::LensSprites10 ||
      scenario == Scenario::LensMoving) {
    AimCamera(kLightTenDegreesPose);
  }
  switch (scenario) {
    case Scenario::Flare: g_MazeMode = 0; break;
    case Scenario::MazeFlareOverlay: g_ShowInfo = true; break;
    case Scenario::Outside: AimCamera(kLightOutsidePose); break;
    case Scenario::Soft:
    case Scenario::SoftHalf: g_SoftOcclusion = true; break;
    // The built-in chain from its preset file: the frame is the start-up state's.
    case Scenario::Watched:
      WatchFlareFile("flares/builtin.toml");
      PollFlareFile();  // its first look reads the file, before any measured frame
      break;
    case Scenario::Lens:
    case Scenario::Lens10:
    case Scenario::LensMoving:
      WatchLensFile(kBenchLens);
      PollLensFile();
      g_MovingFrame = scenario == Scenario::LensMoving ? 0 : -1;
      break;
    case Scenario::LensSprites:
    case Scenario::LensSprites10:
      if (!WatchPrintedLensChain()) {
        std::exit(1);
      }
      break;
    case Scenario::MazeFlare:
    case Scenario::Occluded: break;
  }
}

void DrawProgramFrame() {
  if (g_MovingFrame >= 0) {
    g_MovingFrame = (g_MovingFrame + 1) % kMovingLightFrames;
    g_Camera.m_Heading = kLightTenDegreesPose.heading + kMovingLightStep * static_cast<float>(g_MovingFrame);
  }
  DrawFrames(1);
}

// Keeps the event handling and the swap, so the difference from a program frame is the cost of the
// drawing and file polling.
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

void SettleProgram(int count) { DrawProgramFrames(count); }

const char* ProbeFlare() {
  DrawProgramFrame();
  if (g_FlareOutcome.sight != FlareSight::Outside && g_SoftOcclusion) {
    return SoftFlareState();
  }
  return FlareSightName(g_FlareOutcome.sight);
}

double LightAngleDegrees() {
  const Vector3 toLight = g_Camera.m_LightSourcePos - g_Camera.m_Position;
  const Vector3& sight = g_Camera.m_DirectionVector;
  const double along = toLight.x * sight.x + toLight.y * sight.y + toLight.z * sight.z;
  const double across[3] = {toLight.y * sight.z - toLight.z * sight.y,
                            toLight.z * sight.x - toLight.x * sight.z,
                            toLight.x * sight.y - toLight.y * sight.x};
  const double off = std::sqrt(across[0] * across[0] + across[1] * across[1] +
                               across[2] * across[2]);
  return std::atan2(off, along) * 180.0 / 3.14159265358979323846;
}

// Counts from the clock's own arbitrary epoch, so only differences between two calls mean
// anything.
double BenchSeconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}
