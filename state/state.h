// The program's state that more than one subsystem reads: the held keys, the
// window with its context, the modes the keys switch, and the start of the
// frame-rate window. Each has a start value, to which ResetProgramState()
// returns it. A global that one subsystem alone reads lives in that subsystem.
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

// For keys that act on release: true at the first call that sees `key` up
// after a call saw it down. `latch` is set from that press until the release.
bool KeyReleasedAfterPress(int key, int& latch);
bool KeyReleasedAfterPress(int key, bool& latch);

// Every global above back to its start value.
void ResetProgramState();
