/*
 * Holds the shared globals and puts them back to their start values on request. SetPaused and
 * SceneMilliseconds work on the same pause fields to give a clock that stops and goes on without a
 * jump. KeyReleasedAfterPress compares g_Keys with a latch its caller keeps between calls.
 * ResetProgramState repeats the initialisers by hand, so a global added here needs a line there
 * too.
 */
#include "state/state.h"

#include <algorithm>

#include "optics/starburst.h"

bool g_Keys[256] = {};
bool g_Active = true;
bool g_Fullscreen = true;

bool g_hInstance = false;
PlatformWindow* g_hWnd = nullptr;
PlatformDeviceContext* g_hDC = nullptr;
PlatformGLContext* g_hRC = nullptr;

uint32_t g_LastFpsTime = 0;
int g_MazeMode = 1;
bool g_SoftOcclusion = false;
char g_FlareFileMessage[kFlareFileMessageSize] = {};
char g_LensFileMessage[kLensFileMessageSize] = {};
bool g_Paused = false;
uint32_t g_PauseClockOffset = 0;
uint32_t g_PausedAt = 0;
bool g_ScreenshotRequested = false;
char g_ScreenshotMessage[kScreenshotMessageSize] = {};
uint32_t g_ScreenshotMessageUntil = 0;
PointerState g_Pointer;

void SetPaused(bool paused, uint32_t now) {
  // Without this return a second pause would move g_PausedAt forward, and a second resume would
  // add the same span again.
  if (paused == g_Paused) {
    return;
  }
  if (paused) {
    g_PausedAt = now;
  } else {
    g_PauseClockOffset += now - g_PausedAt;  // unsigned: a wrap of the clock does no harm
  }
  g_Paused = paused;
}

uint32_t SceneMilliseconds(uint32_t now) {
  // Paused at 1000 and resumed at 1500, the offset is 500: calls during the pause give 1000, and a
  // call at 1600 gives 1100.
  return (g_Paused ? g_PausedAt : now) - g_PauseClockOffset;
}

namespace {

// Constant-initialised, so that it is ready for the first AddStateReset
// whatever the order of static initialisation.
struct StateResets {
  StateReset resets[kMaxStateResets];
  int count;
};

StateResets& AddedResets() {
  static StateResets added = {};
  return added;
}

}  // namespace

bool KeyReleasedAfterPress(int key, int& latch) {
  const bool down = g_Keys[key];
  const bool released = latch && !down;
  // Stored last, because released needs the state from the previous call.
  latch = down ? 1 : 0;
  return released;
}

bool KeyReleasedAfterPress(int key, bool& latch) {
  // An int& cannot bind to a bool, so the latch goes through a local int and back.
  int held = latch ? 1 : 0;
  const bool released = KeyReleasedAfterPress(key, held);
  latch = held != 0;
  return released;
}

bool AddStateReset(StateReset reset) {
  StateResets& added = AddedResets();
  if (added.count == kMaxStateResets) {
    return false;
  }
  added.resets[added.count++] = reset;
  return true;
}

void ResetProgramState() {
  std::fill(std::begin(g_Keys), std::end(g_Keys), false);
  g_Active = true;
  g_Fullscreen = true;
  g_hInstance = false;
  g_hWnd = nullptr;
  g_hDC = nullptr;
  g_hRC = nullptr;
  g_LastFpsTime = 0;
  g_MazeMode = 1;
  g_SoftOcclusion = false;
  std::fill(std::begin(g_FlareFileMessage), std::end(g_FlareFileMessage), '\0');
  std::fill(std::begin(g_LensFileMessage), std::end(g_LensFileMessage), '\0');
  g_Paused = false;
  g_PauseClockOffset = 0;
  g_PausedAt = 0;
  g_ScreenshotRequested = false;
  std::fill(std::begin(g_ScreenshotMessage), std::end(g_ScreenshotMessage), '\0');
  g_ScreenshotMessageUntil = 0;
  g_Pointer = PointerState{};
  ResetPlatformState();
  ResetStarburstState();
  const StateResets& added = AddedResets();
  for (int i = 0; i < added.count; ++i) {
    added.resets[i]();
  }
}
