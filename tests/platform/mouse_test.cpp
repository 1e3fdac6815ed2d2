// SDL's mouse events become the program's: the pointer's motion, the left
// button and the vertical wheel in notches away from the user.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/mouse_sdl.h"

namespace {

// Hand-filled SDL events go straight into MouseEventFromSdl, with no window or event queue
// involved. Each builder zeroes the event and sets a few fields, the table pairs the results with
// expected values, and the single test compares kind, position and notches for every row.
SDL_Event Motion(int x, int y) {
  SDL_Event sdl = {};
  sdl.type = SDL_MOUSEMOTION;
  sdl.motion.x = x;
  sdl.motion.y = y;
  sdl.motion.state = SDL_BUTTON_LMASK;
  return sdl;
}

SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event sdl = {};
  sdl.type = type;
  // SDL_Event is a union whose members all start with the type, so this writes the same storage as
  // the line above.
  sdl.button.type = type;
  sdl.button.button = button;
  sdl.button.x = x;
  sdl.button.y = y;
  return sdl;
}

// The direction decides the sign: y = -2 with NORMAL must give -2 notches, while y = -1 with
// FLIPPED must give 1.
SDL_Event Wheel(int x, int y, Uint32 direction) {
  SDL_Event sdl = {};
  sdl.type = SDL_MOUSEWHEEL;
  sdl.wheel.x = x;
  sdl.wheel.y = y;
  sdl.wheel.direction = direction;
  return sdl;
}

SDL_Event Key() {
  SDL_Event sdl = {};
  sdl.type = SDL_KEYDOWN;
  sdl.key.keysym.sym = SDLK_a;
  return sdl;
}

// Position and notches are compared for every kind, so a row whose kind does not use them expects
// zeros: the right press at (5, 5) must come back as 0, 0.
struct MouseCase {
  const char* name;
  SDL_Event sdl;
  EventKind kind;
  int x, y, notches;
};

// These rows are built before main runs, which works because the builders only fill a struct and
// call no SDL function.
const MouseCase kMouseCases[] = {
    {"motion", Motion(412, 37), EventKind::PointerMove, 412, 37, 0},
    {"motion left of and above the window, dragging", Motion(-25, -3), EventKind::PointerMove,
     -25, -3, 0},
    {"left press", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 599),
     EventKind::LeftButtonDown, 5, 599, 0},
    {"left release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 800, 0), EventKind::LeftButtonUp,
     800, 0, 0},
    {"right press", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5), EventKind::Other, 0, 0, 0},
    {"middle release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 5, 5), EventKind::Other, 0, 0,
     0},
    {"wheel away", Wheel(0, 1, SDL_MOUSEWHEEL_NORMAL), EventKind::Wheel, 0, 0, 1},
    {"wheel towards, two notches", Wheel(0, -2, SDL_MOUSEWHEEL_NORMAL), EventKind::Wheel, 0, 0,
     -2},
    {"natural scrolling: reported down, turned away", Wheel(0, -1, SDL_MOUSEWHEEL_FLIPPED),
     EventKind::Wheel, 0, 0, 1},
    {"a sideways tilt only", Wheel(1, 0, SDL_MOUSEWHEEL_NORMAL), EventKind::Other, 0, 0, 0},
    {"a key", Key(), EventKind::Other, 0, 0, 0},
};

TEST(MouseEventFromSdl, MapsEachEvent) {
  for (const MouseCase& c : kMouseCases) {
    SCOPED_TRACE(c.name);
    const PlatformEvent event = MouseEventFromSdl(c.sdl);
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.x, c.x);
    EXPECT_EQ(event.y, c.y);
    EXPECT_EQ(event.notches, c.notches);
  }
}

}  // namespace
