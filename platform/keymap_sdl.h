// Inside the SDL backend only: SDL key codes to virtual-key codes.
#pragma once

#include <cstdint>

// The virtual-key code (1-255) for an SDL keycode and modifier state, or 0 for
// a key the program does not record (unknown keys, F10, anything with Alt).
int VirtualKeyFromSdl(int32_t keycode, uint16_t modifiers);
