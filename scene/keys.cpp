// The keys: one table of every key the program reads, with what each does.
// ProcessKeys acts on the rows it owns; the help text lists them all.
#include "camera/camera.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "state/state.h"

namespace {

void PitchUp() { g_Camera.ChangePitch(-0.2f); }
void PitchDown() { g_Camera.ChangePitch(0.2f); }
void TurnRight() { g_Camera.ChangeHeading(0.2f); }
void TurnLeft() { g_Camera.ChangeHeading(-0.2f); }
void FlyForward() { g_Camera.m_ForwardSpeed = 0.01f; }
void FlyBackward() { g_Camera.m_ForwardSpeed = -0.01f; }
void Stop() { g_Camera.m_ForwardSpeed = 0.0f; }
void ShowInfo() { g_ShowInfo = true; }
void HideInfo() { g_ShowInfo = false; }

// The fade starts anew from the next measured frame.
void ToggleSoftOcclusion() {
  g_SoftOcclusion = !g_SoftOcclusion;
  g_FlareFade = FlareFade{};
}

void TogglePause() { SetPaused(!g_Paused, PlatformMilliseconds()); }
void RequestScreenshot() { g_ScreenshotRequested = true; }
void NextLensFile() { StepLensFile(g_Keys[VK_SHIFT] ? -1 : 1); }

using Trigger = KeyBinding::Trigger;

// Acted on in this order, each key once a frame: a later held key overrides an
// earlier one (X over C over Z, 2 over 1). Rows without an action are read
// where their work is done: the maze step (5, Space) and the main loop (F1,
// Escape).
const KeyBinding kKeyBindings[] = {
    {'W', "W", Trigger::Held, PitchUp, nullptr, "pitch the view up"},
    {'S', "S", Trigger::Held, PitchDown, nullptr, "pitch the view down"},
    {'D', "D", Trigger::Held, TurnRight, nullptr, "turn right"},
    {'A', "A", Trigger::Held, TurnLeft, nullptr, "turn left"},
    {'Z', "Z", Trigger::Held, FlyForward, nullptr, "fly forward"},
    {'C', "C", Trigger::Held, FlyBackward, nullptr, "fly backward"},
    {'X', "X", Trigger::Held, Stop, nullptr, "stop"},
    {'1', "1", Trigger::Held, ShowInfo, nullptr, "show the diagnostic overlay"},
    {'2', "2", Trigger::Held, HideInfo, nullptr, "hide the diagnostic overlay"},
    {'O', "O", Trigger::Release, ToggleSoftOcclusion, &g_SoftOcclusionLatch,
     "soft occlusion on / off (on release; off at start)"},
    {'P', "P", Trigger::Press, TogglePause, &g_PauseLatch,
     "pause / resume the cylinder, the maze and the flight"},
    {VK_F12, "F12", Trigger::Press, RequestScreenshot, &g_ScreenshotLatch,
     "save the frame as a PNG in the pictures folder"},
    {VK_OEM_4, "[", Trigger::Release, StopDownLens, &g_StopDownLatch,
     "with --lens: stop the lens down by a full stop (on release)"},
    {VK_OEM_6, "]", Trigger::Release, OpenUpLens, &g_OpenUpLatch,
     "with --lens: open the lens up by a full stop (on release)"},
    {'E', "E", Trigger::Release, ToggleExposureMode, &g_ExposureModeLatch,
     "with --lens: exposure AUTO (following the stop) / FIXED (on release)"},
    {VK_OEM_MINUS, "-", Trigger::Release, DarkenExposure, &g_DarkenLatch,
     "with --lens: one EV less exposure (on release; the key right of 0)"},
    {VK_OEM_PLUS, "=", Trigger::Release, BrightenExposure, &g_BrightenLatch,
     "with --lens: one EV more exposure (on release; the key after -)"},
    {'L', "L", Trigger::Press, NextLensFile, &g_LensStepLatch,
     "the next lens file in the current one's folder (Shift+L: the one before)"},
    {'5', "5", Trigger::Elsewhere, nullptr, nullptr, "maze viewports on / off (on release)"},
    {VK_SPACE, "Space", Trigger::Elsewhere, nullptr, nullptr, "start a new maze"},
    {VK_F1, "F1", Trigger::Elsewhere, nullptr, nullptr, "switch between windowed and fullscreen"},
    {VK_ESCAPE, "Escape", Trigger::Elsewhere, nullptr, nullptr, "quit"},
};

// Whether the row's action is due this frame; a press or release row keeps
// its latch set from the press until the release.
bool Due(const KeyBinding& binding) {
  const bool down = g_Keys[binding.key];
  switch (binding.trigger) {
    case Trigger::Held: return down;
    case Trigger::Release: return KeyReleasedAfterPress(binding.key, *binding.latch);
    case Trigger::Press: {
      const bool pressed = down && !*binding.latch;
      *binding.latch = down;
      return pressed;
    }
    case Trigger::Elsewhere: break;
  }
  return false;
}

}  // namespace

const KeyBinding* KeyBindings(int* count) {
  *count = static_cast<int>(sizeof kKeyBindings / sizeof kKeyBindings[0]);
  return kKeyBindings;
}

void ResetKeyLatches() {
  g_SoftOcclusionLatch = false;
  g_PauseLatch = false;
  g_LensStepLatch = false;
  g_ScreenshotLatch = false;
  g_StopDownLatch = false;
  g_OpenUpLatch = false;
  g_ExposureModeLatch = false;
  g_DarkenLatch = false;
  g_BrightenLatch = false;
}

void ProcessKeys() {
  for (const KeyBinding& binding : kKeyBindings) {
    if (Due(binding)) {
      binding.action();
    }
  }
  UpdateMaze();
}
