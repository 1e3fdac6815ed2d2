/*
 * Runs the program's own window and idle loop without a user, with time and message boxes answered
 * through the scripted platform. A pose supplies the clock, the tick count and the camera heading;
 * frames are then drawn, optionally with a key held, and saved from the back buffer. The clock
 * stands still until SetDriverClock, InstallPose or a reset changes it.
 */
#include "driver/driver.h"

#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "camera/camera.h"
#include "platform/platform_script.h"
#include "state/state.h"
#include "driver/bmp_writer/back_buffer_bmp.h"

namespace {

uint32_t g_DriverClock = 0;

const bool kDriverResetAdded = AddStateReset(ResetDriverState);

BoxAnswer AnswerUnattended(const char* text, const char* caption, BoxButtons buttons, BoxIcon) {
  if (buttons == BoxButtons::Ok) {
    std::fprintf(stderr, "box: %s: %s\n", caption, text);
    return BoxAnswer::Ok;
  }
  // The start-up question asks for fullscreen; every other question offers windowed mode.
  return std::strcmp(caption, kStartQuestionCaption) == 0 ? BoxAnswer::No : BoxAnswer::Yes;
}

}  // namespace

void DispatchPendingEvents() {
  bool quit = false;
  while (HandlePendingEvent(&quit)) {
  }
}

// The seed is captured by value, so the callback does not depend on the pose's lifetime; the clock
// is read from the global, so SetDriverClock still works after this. Sleeping returns at once.
void InstallPose(const Pose& pose) {
  g_DriverClock = pose.clock;
  const uint32_t seed = pose.seed;
  PlatformScript& script = ScriptedPlatform();
  script.milliseconds = [] { return g_DriverClock; };
  script.tickCount = [seed] { return seed; };
  script.sleep = [](uint32_t) {};
}

void SetDriverClock(uint32_t milliseconds) { g_DriverClock = milliseconds; }

void ResetDriverState() { g_DriverClock = 0; }

void AimCamera(const Pose& pose) { g_Camera.m_Heading = pose.heading; }

// Clock and seed are installed first, so opening the window already runs under them; the heading
// is set only after a successful open.
bool OpenPosedWindow(const Pose& pose) {
  InstallPose(pose);
  if (!OpenProgramWindow()) {
    return false;
  }
  AimCamera(pose);
  return true;
}

void AnswerBoxesUnattended() { ScriptedPlatform().messageBox = AnswerUnattended; }

bool OpenProgramWindow() { return OpenFirstWindow(false); }

void DrawFrames(int count) {
  for (int i = 0; i < count; ++i) {
    DispatchPendingEvents();
    bool done = false;  // nothing here presses Escape
    IdleIteration(&done);
  }
}

// Sets the key state directly instead of posting events, and releases it after the last frame.
void HoldKey(int key, int frames) {
  g_Keys[key] = true;
  DrawFrames(frames);
  g_Keys[key] = false;
}

bool SaveFrame(const std::string& path) {
  return SaveBackBufferBmp(path, kDriverFrameWidth, kDriverFrameHeight);
}
