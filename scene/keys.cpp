// The keys that steer the camera, switch the overlay and the flare's mode, and
// step a lens's f-number.
#include "camera/camera.h"
#include "flare/lens_chain.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "scene/scene.h"
#include "state/state.h"

bool g_ShowInfo = false;
bool g_SoftOcclusionLatch = false;
bool g_StopDownLatch = false;
bool g_OpenUpLatch = false;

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

struct KeyAction {
  int key;  // virtual-key code
  void (*action)();
};

// Tested in this order, each held key acting once: a later entry overrides an
// earlier one (X over C over Z, 2 over 1).
const KeyAction kKeyActions[] = {
    {'W', PitchUp},    {'S', PitchDown},   {'D', TurnRight},
    {'A', TurnLeft},   {'Z', FlyForward},  {'C', FlyBackward},
    {'X', Stop},       {'1', ShowInfo},    {'2', HideInfo},
};

// Key O flips soft occlusion; the fade then starts anew from the next measured frame.
void ToggleSoftOcclusion() {
  g_SoftOcclusion = !g_SoftOcclusion;
  g_FlareFade = FlareFade{};
}

struct ReleaseKey {
  int key;      // virtual-key code
  bool* latch;  // the key is down and its release not yet seen
  void (*action)();
};

// Keys that act once, at the first call that sees them up after a press.
const ReleaseKey kReleaseKeys[] = {
    {'O', &g_SoftOcclusionLatch, ToggleSoftOcclusion},
    {VK_OEM_4, &g_StopDownLatch, StopDownLens},  // [
    {VK_OEM_6, &g_OpenUpLatch, OpenUpLens},      // ]
};

}  // namespace

void ProcessKeys() {
  for (const KeyAction& entry : kKeyActions) {
    if (g_Keys[entry.key]) {
      entry.action();
    }
  }
  for (const ReleaseKey& entry : kReleaseKeys) {
    if (KeyReleasedAfterPress(entry.key, *entry.latch)) {
      entry.action();
    }
  }
  UpdateMaze();
}
