// The keys that steer the camera and switch the overlay and the flare's mode.
#include "camera/camera.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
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

constexpr int kSoftOcclusionKey = 'O';

// Key O flips soft occlusion at the first call that sees it up after a press;
// the fade then starts anew from the next measured frame.
void HandleSoftOcclusionKey() {
  if (KeyReleasedAfterPress(kSoftOcclusionKey, g_SoftOcclusionLatch)) {
    g_SoftOcclusion = !g_SoftOcclusion;
    g_FlareFade = FlareFade{};
  }
}

}  // namespace

void ProcessKeys() {
  for (const KeyAction& entry : kKeyActions) {
    if (g_Keys[entry.key]) {
      entry.action();
    }
  }
  HandleSoftOcclusionKey();
  UpdateMaze();
}
