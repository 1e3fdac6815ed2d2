// A scripted driver for the platform layer: answers message boxes, makes one
// window or context step fail, and stands in for the clocks and the pause, so
// that the program's logic runs without a person or the real clock. The tests,
// the bench and the frame tools drive the program through it (driver/); the program
// itself never touches it, and with the script at its defaults every call goes
// to the real service.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"

enum class PlatformStep {
  None,
  StartVideo,
  ChangeDisplayMode,
  ChoosePixelFormat,
  CreateWindow,
  GetDeviceContext,
  SetPixelFormat,
  CreateContext,
  MakeCurrent,
  ReleaseCurrent,
  DeleteContext,
  ReleaseDeviceContext,
  DestroyWindow,
  StopVideo,
};

struct PlatformScript {
  // Replaces the box on screen; receives what would have been shown.
  std::function<BoxAnswer(const char* text, const char* caption, BoxButtons, BoxIcon)> messageBox;
  // This step reports failure. A creating step then creates nothing; a
  // releasing step still releases, so that a reported failure leaks nothing.
  PlatformStep failingStep = PlatformStep::None;
  std::function<uint32_t()> milliseconds;
  std::function<uint32_t()> tickCount;
  std::function<void(uint32_t)> sleep;
};

// The script in force; assign to it, and reset it with `= PlatformScript{}`
// (ResetPlatformState, and so ResetProgramState, does that too).
PlatformScript& ScriptedPlatform();

// The virtual-key code for the key at the position of SDL scancode name
// `positionName` (where a US keyboard has that key: "Q", "1", "Keypad 5")
// when the layout makes it the SDL key `keyName` ("A", "&", "Keypad 5"),
// pressed with or without Alt, on a layout whose keys print, of `[` and `]`,
// those in `layoutBrackets` without Shift ("[]" on a US layout, "" on a German
// or French one); 0 when the key is not recorded.
int PlatformVirtualKeyForKeyName(const char* positionName, const char* keyName, bool altHeld,
                                 const char* layoutBrackets);
