// --shot: a repeatable picture. Every clock runs on counted frames, the keys
// and the mouse are not read, and the last frame goes to a PNG file.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "flare/flare_watch.h"
#include "flare/lens_watch.h"
#include "scene/scene.h"

namespace {

// Input would make the picture depend on who moved what: only the window's
// own events (activation, size, a close request) are taken.
bool IsInput(EventKind kind) {
  switch (kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::PointerMove:
    case EventKind::LeftButtonDown:
    case EventKind::LeftButtonUp:
    case EventKind::Wheel: return true;
    default: break;
  }
  return false;
}

// Every pending event; true once the program has been asked to end.
bool TakePendingEvents() {
  bool done = false;
  PlatformEvent event;
  while (PlatformPollEvent(&event)) {
    if (event.kind == EventKind::Quit) {
      done = true;
    } else if (!IsInput(event.kind)) {
      MainWindowProc(event);
    }
  }
  return done;
}

// The frame just drawn, at `path`: written beside it first, then put in its
// place, so that a file already there is replaced only by a whole picture.
bool SaveShot(const std::string& path, std::string* reason) {
  const std::string partial = path + ".partial";
  std::remove(partial.c_str());  // left by an earlier run that was cut short
  const SaveResult result = PlatformSaveScreenshot(g_hWnd, partial.c_str(), reason);
  if (result != SaveResult::Saved) {
    if (result == SaveResult::Exists) {
      *reason = partial + " is in the way";
    }
    return false;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    *reason = "cannot put it in place";
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace

int TakeShot(const std::string& path, int frames, const StartView& view) {
  PlatformUseFrameClock();
  g_Fullscreen = false;
  if (!OpenFirstWindow(false)) {
    return 1;
  }
  AimStartView(view);
  std::string reason = "the program was asked to end first";
  bool saved = false;
  for (int frame = 0; frame < frames; ++frame) {
    if (TakePendingEvents()) {
      break;
    }
    PollFlareFile();
    PollLensFile();
    DrawScene();
    if (frame == frames - 1) {
      saved = SaveShot(path, &reason);
    }
    PlatformSwapBuffers(g_hDC);
    PlatformAdvanceFrameClock();
  }
  EndProgramWindow();
  if (!saved) {
    std::fprintf(stderr, "glarescope: cannot save %s: %s\n", path.c_str(), reason.c_str());
    return 1;
  }
  std::fprintf(stderr, "glarescope: saved %s\n", path.c_str());
  return 0;
}
