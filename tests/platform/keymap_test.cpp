// SDL's keys become the program's virtual-key codes: digits by position,
// letters by what the layout prints.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform_script.h"

namespace {

struct KeyCase {
  const char* position;  // where a US keyboard has the key
  const char* key;       // what the layout makes of it
  bool alt;
  int virtualKey;
};

// Letters follow the layout; the digit row keeps the digits' codes on every
// layout (on a French one it types & é " ' ( without Shift); keypad digits
// must not act as them; Alt combinations and F10 are not recorded.
const KeyCase kKeys[] = {
    {"A", "A", false, 65},
    {"Z", "Z", false, 90},
    {"D", "D", false, 68},
    {"O", "O", false, 79},
    {"P", "P", false, 80},
    {"R", "P", false, 80},  // Dvorak: P sits where a US keyboard has R
    {"Q", "A", false, 65},  // French: A sits where a US keyboard has Q
    {"W", "Z", false, 90},
    {"0", "0", false, 48},
    {"5", "5", false, 53},
    {"9", "9", false, 57},
    {"1", "&", false, 49},  // French digit row
    {"2", "\xC3\xA9", false, 50},  // é
    {"5", "(", false, 53},
    {"0", "\xC3\xA0", false, 48},  // à
    {"Keypad 0", "Keypad 0", false, 96},
    {"Keypad 5", "Keypad 5", false, 101},
    {"Keypad 9", "Keypad 9", false, 105},
    {"Escape", "Escape", false, 27},
    {"Space", "Space", false, 32},
    {"F1", "F1", false, 112},
    {"F12", "F12", false, 123},
    {"F10", "F10", false, 0},
    {"D", "D", true, 0},
    {"1", "&", true, 0},
    {"F1", "F1", true, 0},
};

TEST(KeyMapping, SdlKeysBecomeVirtualKeyCodes) {
  for (const KeyCase& key : kKeys) {
    SCOPED_TRACE(std::string(key.position) + " as " + key.key);
    EXPECT_EQ(PlatformVirtualKeyForKeyName(key.position, key.key, key.alt), key.virtualKey);
  }
}

}  // namespace
