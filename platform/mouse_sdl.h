// Inside the SDL backend only: SDL's mouse events in the program's vocabulary.
#pragma once

#include <SDL2/SDL.h>

#include "platform/platform.h"

// The event an SDL event of the mouse is for the program: the pointer's
// motion, the left button's press and release (each where it happened) and
// the vertical wheel in notches away from the user, whatever the system's
// "natural" scrolling flips. Other for every other button, a horizontal-only
// wheel turn and any event that is not the mouse's.
PlatformEvent MouseEventFromSdl(const SDL_Event& sdl);
