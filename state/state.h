// The program's state that more than one subsystem reads: the held keys, the
// window with its context, the modes the keys switch, and the start of the
// frame-rate window. Each has a start value, to which ResetProgramState()
// returns it. A global that one subsystem alone reads lives in that subsystem,
// which has a reset of its own: the platform layer's is called from here (it
// lies beneath), and the subsystems above add theirs with AddStateReset.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern bool g_Keys[256];   // held keys, by virtual-key code
extern bool g_Active;      // the window is not minimised
extern bool g_Fullscreen;  // the mode asked for, then the mode in force

// Null while no window exists.
extern bool g_hInstance;  // the platform's video subsystem is up
extern PlatformWindow* g_hWnd;
extern PlatformDeviceContext* g_hDC;
extern PlatformGLContext* g_hRC;

extern uint32_t g_LastFpsTime;  // start of the current frame-rate window
extern int g_MazeMode;          // starts on; key 5 toggles it on release
extern bool g_SoftOcclusion;    // the flare's mode: off at start, key O toggles it on release

// What is wrong with the watched flare file, "" while nothing is (or none is
// watched): "FILE:LINE: what", shown on the overlay.
constexpr int kFlareFileMessageSize = 256;
extern char g_FlareFileMessage[kFlareFileMessageSize];

// For keys that act on release: true at the first call that sees `key` up
// after a call saw it down. `latch` is set from that press until the release.
bool KeyReleasedAfterPress(int key, int& latch);
bool KeyReleasedAfterPress(int key, bool& latch);

// A subsystem's reset: each of its globals back to its start value. GL names
// are forgotten, not deleted (their context may have gone); plain memory is freed.
using StateReset = void (*)();
constexpr int kMaxStateResets = 16;

// ResetProgramState calls `reset` from now on. Meant for a namespace-scope
// constant in the file that defines the subsystem's globals,
//   const bool kSceneResetAdded = AddStateReset(ResetSceneState);
// so that every program linking those globals also resets them. False (and
// nothing added) once kMaxStateResets are in.
bool AddStateReset(StateReset reset);

// Every global of the program back to its start value: those above, the
// platform layer's (ResetPlatformState), then each reset added, in the order
// added. Called between tests; the program itself starts from the start values.
void ResetProgramState();
