// The headless driver: the program's own window and frames, driven on the
// platform's scripted clock (platform/platform_script.h) so that a pose stands
// still. The tests, the bench and the frame tools drive the program through it.
#pragma once

#include <cstdint>
#include <string>

#include "driver/poses.h"

// The program's first window is this size; SaveFrame saves this much of it.
constexpr int kDriverFrameWidth = 800;
constexpr int kDriverFrameHeight = 600;

// Puts the scripted clock at the pose's reading and the tick count at its
// seed, and makes the pause return at once. Message boxes are left as they are.
void InstallPose(const Pose& pose);
// Moves the scripted clock that InstallPose froze to `milliseconds`.
void SetDriverClock(uint32_t milliseconds);
// The scripted clock back at 0 (ResetProgramState calls it).
void ResetDriverState();
// Turns the camera to the pose's heading. The window's scene set-up resets the
// camera, so this comes after OpenProgramWindow.
void AimCamera(const Pose& pose);
// InstallPose, the program's first window, then AimCamera. False when the
// window could not be made (the failure has been shown).
bool OpenPosedWindow(const Pose& pose);

// Answers every message box without a user: the start-up question No, the
// windowed fallbacks Yes, and an Ok box echoed to standard error.
void AnswerBoxesUnattended();

// The program's first window (OpenFirstWindow, windowed) with its full scene
// set-up. False when it could not be made.
bool OpenProgramWindow();

// Every pending event to the window procedure; a Quit event has no effect.
void DispatchPendingEvents();
// `count` frames as the main loop draws them: the pending events, then one idle
// iteration (the flare file's look, DrawScene and the swap; on SDL's offscreen
// driver the swap leaves the back buffer as it is, so SaveFrame can read it).
void DrawFrames(int count);
// The key held (g_Keys) for `frames` frames, released after them.
void HoldKey(int key, int frames);
// The last frame's picture, the lower-left 800 x 600 of the back buffer, as a
// 24-bit BMP. False when the file could not be written.
bool SaveFrame(const std::string& path);
