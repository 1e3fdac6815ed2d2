// SDL key events in the program's vocabulary: Windows virtual-key codes.
#include "platform/keymap_sdl.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/platform_script.h"

namespace {

struct KeyRange {
  SDL_Keycode first;
  SDL_Keycode last;
  int firstVirtualKey;
};

// The digit row by position: on French or Belgian layouts it gives symbols
// without Shift, yet its virtual-key codes are still those of the digits.
// SDL numbers these scancodes 1, 2, ..., 9, 0.
int DigitRowVirtualKey(int32_t scancode) {
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return '1' + (scancode - SDL_SCANCODE_1);
  }
  return scancode == SDL_SCANCODE_0 ? '0' : 0;
}

// Keys whose codes run in parallel ranges. The keypad digits get their own
// codes (96-105) so that they never act as the main keyboard's digits.
const KeyRange kKeyRanges[] = {
    {SDLK_a, SDLK_z, 'A'},
    {SDLK_F1, SDLK_F12, 112},
    {SDLK_KP_1, SDLK_KP_9, VK_NUMPAD0 + 1},
    {SDLK_KP_0, SDLK_KP_0, VK_NUMPAD0},
    {SDLK_BACKSPACE, SDLK_BACKSPACE, 8},
    {SDLK_TAB, SDLK_TAB, 9},
    {SDLK_RETURN, SDLK_RETURN, 13},
    {SDLK_ESCAPE, SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, SDLK_SPACE, VK_SPACE},
    {SDLK_LEFTBRACKET, SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_RIGHTBRACKET, SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_MINUS, SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_EQUALS, SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_LEFT, SDLK_LEFT, 37},
    {SDLK_UP, SDLK_UP, 38},
    {SDLK_RIGHT, SDLK_RIGHT, 39},
    {SDLK_DOWN, SDLK_DOWN, 40},
    {SDLK_LSHIFT, SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, SDLK_RSHIFT, 16},
    {SDLK_LCTRL, SDLK_LCTRL, 17},
    {SDLK_RCTRL, SDLK_RCTRL, 17},
};

struct UsPositionKey {
  SDL_Keycode keycode;
  SDL_Scancode usPosition;
  int virtualKey;
};

// Symbols that many layouts put on AltGr only (German, French): where no key
// of the layout prints one without Shift, the key at its US position stands
// for it, whatever that key prints.
const UsPositionKey kUsPositionKeys[] = {
    {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
};

// The two keys right of the digit row go by position, as the digits do: on a
// French keyboard the key that prints - is a digit, and the keys at the US
// places of - and = print ) and =. A layout that moves a key the program
// reads by what it prints onto one of these places (Dvorak's [ and ]) keeps
// it, and its own - and = keys stand in (PrintedVirtualKey).
int RightOfDigitsVirtualKey(int32_t scancode) {
  if (scancode == SDL_SCANCODE_MINUS) {
    return VK_OEM_MINUS;
  }
  return scancode == SDL_SCANCODE_EQUALS ? VK_OEM_PLUS : 0;
}

int PrintedVirtualKey(int32_t keycode) {
  for (const KeyRange& range : kKeyRanges) {
    if (keycode >= range.first && keycode <= range.last) {
      return range.firstVirtualKey + (keycode - range.first);
    }
  }
  return 0;
}

int UsPositionVirtualKey(int32_t scancode, const LayoutHasKey& layoutHas) {
  for (const UsPositionKey& key : kUsPositionKeys) {
    if (scancode == key.usPosition && !layoutHas(key.keycode)) {
      return key.virtualKey;
    }
  }
  return 0;
}

}  // namespace

bool KeyOnLayoutInUse(int32_t keycode) {
  return SDL_GetScancodeFromKey(keycode) != SDL_SCANCODE_UNKNOWN;
}

int VirtualKeyFromSdl(int32_t scancode, int32_t keycode, uint16_t modifiers,
                      const LayoutHasKey& layoutHas) {
  // Keys pressed with Alt, and F10, are system keys, which the program ignores.
  // SDL reports AltGr as right Alt, with the key's own symbol, not AltGr's.
  if ((modifiers & KMOD_ALT) != 0 || keycode == SDLK_F10) {
    return 0;
  }
  if (const int digit = DigitRowVirtualKey(scancode)) {
    return digit;
  }
  if (const int printed = PrintedVirtualKey(keycode)) {
    return printed;
  }
  if (const int usPosition = UsPositionVirtualKey(scancode, layoutHas)) {
    return usPosition;
  }
  return RightOfDigitsVirtualKey(scancode);
}

int PlatformVirtualKeyForKeyName(const char* positionName, const char* keyName, bool altHeld,
                                 const char* layoutBrackets) {
  const LayoutHasKey layoutHas = [layoutBrackets](int32_t keycode) {
    return keycode > 0 && keycode < 128 && std::strchr(layoutBrackets, keycode) != nullptr;
  };
  return VirtualKeyFromSdl(SDL_GetScancodeFromName(positionName), SDL_GetKeyFromName(keyName),
                           altHeld ? KMOD_LALT : KMOD_NONE, layoutHas);
}
