#include "state/state.h"

#include <algorithm>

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

bool KeyReleasedAfterPress(int key, int& latch) {
  const bool down = g_Keys[key];
  const bool released = latch && !down;
  latch = down ? 1 : 0;
  return released;
}

bool KeyReleasedAfterPress(int key, bool& latch) {
  int held = latch ? 1 : 0;
  const bool released = KeyReleasedAfterPress(key, held);
  latch = held != 0;
  return released;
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
  g_FlareFileMessage[0] = '\0';
  g_LensFileMessage[0] = '\0';
}
