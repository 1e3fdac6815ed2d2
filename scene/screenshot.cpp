/*
 * Acts on one screenshot request at a time: it takes the local second and the pictures folder
 * once, then tries names in turn until the platform answers Saved or Failed. The request is
 * cleared before any work, so a failed save is not tried again on the next frame. Every path past
 * that point ends in one Report, which fills standard error and the overlay message together.
 */
#include "scene/screenshot.h"

#include <cstdio>

#include "platform/platform.h"
#include "state/state.h"

namespace {

struct Outcome {
  const char* standardError;  // after "glarescope: "; names the path, then the reason
  const char* overlay;        // after "SCREENSHOT "
};

// By whether the picture was saved; both formats take the path, then the
// reason (which a saved picture has none of).
const Outcome kSaved = {"screenshot saved to %s", "%s"};
const Outcome kNotSaved = {"no screenshot: cannot write %s (%s)", "cannot write %s (%s)"};

// Both formats get path and reason. kSaved's have a single %s, and printf-style calls ignore
// surplus arguments.
void Report(const Outcome& outcome, const std::string& path, const std::string& reason) {
  std::fputs("glarescope: ", stderr);
  std::fprintf(stderr, outcome.standardError, path.c_str(), reason.c_str());
  std::fputc('\n', stderr);
  // Cuts a long path to the overlay's buffer; standard error has it whole.
  std::snprintf(g_ScreenshotMessage, sizeof g_ScreenshotMessage, outcome.overlay, path.c_str(),
                reason.c_str());
  g_ScreenshotMessageUntil = PlatformMilliseconds() + kScreenshotMessageMs;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

std::string ScreenshotName(const std::tm& when, int attempt) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
  const std::string suffix = attempt > 1 ? "-" + std::to_string(attempt) : "";
  return std::string("glarescope-") + stamp + suffix + ".png";
}

void SaveRequestedScreenshot() {
  if (!g_ScreenshotRequested) {
    return;
  }
  g_ScreenshotRequested = false;
  const std::string folder = PlatformPicturesFolder();
  const std::time_t now = std::time(nullptr);
  std::tm when = {};
  localtime_r(&now, &when);
  std::string path;
  std::string reason = "every name for this second is taken";
  for (int attempt = 1; attempt <= kScreenshotNameAttempts; ++attempt) {
    path = InFolder(folder, ScreenshotName(when, attempt));
    const SaveResult result = PlatformSaveScreenshot(g_hWnd, path.c_str(), &reason);
    if (result == SaveResult::Saved) {
      Report(kSaved, path, "");
      return;
    }
    // Any other result moves on to the next suffix.
    if (result == SaveResult::Failed) {
      break;
    }
  }
  Report(kNotSaved, path, reason);
}
