// Inside the SDL backend only: SDL key events to virtual-key codes.
#pragma once

#include <cstdint>

// The virtual-key code (1-255) for a key event, or 0 for a key the program
// does not record (unknown keys, F10, anything with Alt). The digit row goes by
// the key's position (scancode), whatever the layout prints on it; every other
// key by what the layout makes of it (keycode), as virtual-key codes do.
int VirtualKeyFromSdl(int32_t scancode, int32_t keycode, uint16_t modifiers);
