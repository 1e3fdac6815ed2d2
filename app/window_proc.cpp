// What each event means for the program. Nothing is drawn here.
#include "app/app.h"

// Turns each event into shared state, the globals g_Active, g_Keys and g_Pointer; only resize and
// close call out at once.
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
      // The mask keeps the index within 0 to 255, so code 0x141 shares the slot of 0x41.
      g_Keys[event.key & 0xFF] = event.kind == EventKind::KeyDown;
      break;
    case EventKind::Size:
      ResizeScene(event.width, event.height);
      break;
    case EventKind::PointerMove:
    case EventKind::LeftButtonDown:
    case EventKind::LeftButtonUp:
      g_Pointer.x = event.x;
      g_Pointer.y = event.y;
      // A plain move leaves leftHeld as it was, so a drag stays held.
      if (event.kind != EventKind::PointerMove) {
        g_Pointer.leftHeld = event.kind == EventKind::LeftButtonDown;
      }
      if (event.kind == EventKind::LeftButtonDown) {
        // Release does not clear this, so a quick click still leaves its press and position.
        g_Pointer.pressPending = true;
        g_Pointer.pressX = event.x;
        g_Pointer.pressY = event.y;
      }
      break;
    case EventKind::Wheel:
      // Added, not assigned: notches of 1 and 2 add 3.
      g_Pointer.wheelNotches += event.notches;
      break;
    case EventKind::Quit:
    case EventKind::Other:
      break;
  }
}
