// The program's state that more than one subsystem reads: the held keys, the
// window with its context, the modes the keys switch, and the start of the
// frame-rate window. Each has a start value, to which ResetProgramState()
// returns it. A global that one subsystem alone reads lives in that subsystem,
// which has a reset of its own: the platform layer's and the optics' are called
// from here (they lie beneath), and the subsystems above add theirs with
// AddStateReset.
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
// The same for the watched lens file (--lens FILE).
constexpr int kLensFileMessageSize = 256;
extern char g_LensFileMessage[kLensFileMessageSize];

// Key P: the scene's motion (the cylinder's tumble, the maze's growth, the
// camera's flight) stands still while set; frames are still drawn and the
// other keys still act. Change it through SetPaused, which keeps the scene
// clock from jumping.
extern bool g_Paused;
// The scene clock is the millisecond clock less this offset: the time spent
// paused so far. While paused it stands at g_PausedAt less the offset.
extern uint32_t g_PauseClockOffset;
extern uint32_t g_PausedAt;  // the millisecond clock when the pause began

// Key F12 asks for the frame just drawn to be saved before it is swapped.
extern bool g_ScreenshotRequested;
// The last screenshot's outcome ("" for none), shown on the overlay until
// the millisecond clock passes g_ScreenshotMessageUntil.
constexpr int kScreenshotMessageSize = 512;
extern char g_ScreenshotMessage[kScreenshotMessageSize];
extern uint32_t g_ScreenshotMessageUntil;

// The mouse as the window procedure records it: where the pointer is (client
// pixels from the top left, y down; outside the client area during a drag),
// whether the left button is held, and the wheel's notches not yet acted on
// (> 0 turned away from the user), and where the left button last went down
// while the scene has not yet seen that press: events come in batches between
// frames, so the pointer may have moved on from it by the frame's end. The
// scene reads and empties it once a frame.
struct PointerState {
  int x = 0;
  int y = 0;
  bool leftHeld = false;
  int wheelNotches = 0;
  bool pressPending = false;
  int pressX = 0;
  int pressY = 0;
};
extern PointerState g_Pointer;

// Pauses or resumes at the millisecond clock's `now`. Resuming adds the
// paused time to g_PauseClockOffset, so the scene clock goes on from where it
// stood. Setting the state it is already in changes nothing.
void SetPaused(bool paused, uint32_t now);
// The clock the scene's motion reads: the millisecond clock `now` less the
// time spent paused, standing still while paused. Equal to `now` until the
// first pause.
uint32_t SceneMilliseconds(uint32_t now);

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

// Every global of the program back to its start value: those above, those of
// the layers beneath (ResetPlatformState, ResetStarburstState), then each
// reset added, in the order added. Called between tests; the program itself starts from the start values.
void ResetProgramState();
