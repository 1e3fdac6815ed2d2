// Key F12's screenshots: the frame as shown, as a PNG in the user's pictures
// folder, named by the moment and never over another file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// How long the overlay shows a screenshot's outcome, in milliseconds.
constexpr uint32_t kScreenshotMessageMs = 2000;
// Names tried for one moment before giving up: the plain one, then -2 to -99.
constexpr int kScreenshotNameAttempts = 99;

// The file name for the local time `when` at the attempt'th try (1, 2, ...):
// "glarescope-YYYYMMDD-HHMMSS.png", then "glarescope-YYYYMMDD-HHMMSS-2.png"...
std::string ScreenshotName(const std::tm& when, int attempt);

// When g_ScreenshotRequested is set: clears it and saves the frame just drawn
// (call it between DrawScene and the swap) into PlatformPicturesFolder(),
// under the first ScreenshotName that is free. Either way standard error gets
// one line (the path, or what went wrong) and g_ScreenshotMessage the same
// for the overlay's next two seconds. A failure changes nothing else.
void SaveRequestedScreenshot();
