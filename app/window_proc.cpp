// What each event means for the program. Nothing is drawn here.
#include "app/app.h"

void MainWindowProc(const PlatformEvent& event) {
  switch (event.kind) {
    case EventKind::Activate:
      g_Active = !event.minimised;
      break;
    case EventKind::Close:
      PlatformPostQuit();
      break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      g_Keys[event.key & 0xFF] = event.kind == EventKind::KeyDown;
      break;
    case EventKind::Size:
      ResizeScene(event.width, event.height);
      break;
    case EventKind::Quit:
    case EventKind::Other:
      break;
  }
}
