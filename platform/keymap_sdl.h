// Inside the SDL backend only: SDL key events to virtual-key codes.
#pragma once

#include <cstdint>
#include <functional>

// Whether some key of a layout makes SDL key `keycode` without Shift or AltGr.
using LayoutHasKey = std::function<bool(int32_t keycode)>;

// LayoutHasKey for the layout in use, as SDL's keymap has it now.
bool KeyOnLayoutInUse(int32_t keycode);

// The virtual-key code (1-255) for a key event, or 0 for a key the program
// does not record (unknown keys, F10, anything with Alt or AltGr). The digit
// row goes by the key's position (scancode), whatever the layout prints on it;
// every other key by what the layout makes of it (keycode), as virtual-key
// codes do. `[` and `]` are the exception: on a layout that `layoutHas` no key
// for, the key at the symbol's US position stands for it. The two keys right
// of the digit row (- and = on a US keyboard) go by position too, unless the
// layout puts a key read by print there; the keys that print - and = count
// as them as well.
int VirtualKeyFromSdl(int32_t scancode, int32_t keycode, uint16_t modifiers,
                      const LayoutHasKey& layoutHas = KeyOnLayoutInUse);
