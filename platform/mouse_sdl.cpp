// SDL mouse events to the program's pointer, left button and wheel.
#include "platform/mouse_sdl.h"

namespace {

PlatformEvent At(EventKind kind, int x, int y) {
  PlatformEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  return event;
}

PlatformEvent ButtonEvent(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT) {
    return PlatformEvent{};
  }
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  return At(down ? EventKind::LeftButtonDown : EventKind::LeftButtonUp, button.x, button.y);
}

// SDL reports the turn as the system shows it; a flipped ("natural") wheel's
// y is turned back to the hand's motion.
PlatformEvent WheelEvent(const SDL_MouseWheelEvent& wheel) {
  PlatformEvent event;
  const int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  if (notches != 0) {
    event.kind = EventKind::Wheel;
    event.notches = notches;
  }
  return event;
}

}  // namespace

PlatformEvent MouseEventFromSdl(const SDL_Event& sdl) {
  switch (sdl.type) {
    case SDL_MOUSEMOTION: return At(EventKind::PointerMove, sdl.motion.x, sdl.motion.y);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return ButtonEvent(sdl.button);
    case SDL_MOUSEWHEEL: return WheelEvent(sdl.wheel);
    default: break;
  }
  return PlatformEvent{};
}
