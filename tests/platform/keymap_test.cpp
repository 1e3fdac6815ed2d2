// SDL's keys become the program's virtual-key codes: digits by position,
// letters by what the layout prints, brackets by print or by US position,
// the two keys right of the digits by position or by print.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform_script.h"

namespace {

// Of `[` and `]`, the symbols that some key of each layout prints without
// Shift: a German or French keyboard has them on AltGr only.
const char kUs[] = "[]";
const char kGerman[] = "";
const char kFrench[] = "";

struct KeyCase {
  const char* position;  // where a US keyboard has the key
  const char* key;       // what the layout makes of it
  bool alt;
  const char* layout;
  int virtualKey;
};

// Letters follow the layout; the digit row keeps the digits' codes on every
// layout (on a French one it types & é " ' ( without Shift); keypad digits
// must not act as them; Alt combinations and F10 are not recorded. `[` and
// `]` follow the layout too, and where it has no key for them, the keys at
// their US positions stand for them.
const KeyCase kKeys[] = {
    {"A", "A", false, kUs, 65},
    {"Z", "Z", false, kUs, 90},
    {"D", "D", false, kUs, 68},
    {"O", "O", false, kUs, 79},
    {"P", "P", false, kUs, 80},
    {"R", "P", false, kUs, 80},  // Dvorak: P sits where a US keyboard has R
    {"Q", "A", false, kFrench, 65},  // French: A sits where a US keyboard has Q
    {"W", "Z", false, kFrench, 90},
    {"Y", "Z", false, kGerman, 90},  // German: Z sits where a US keyboard has Y
    {"0", "0", false, kUs, 48},
    {"5", "5", false, kUs, 53},
    {"9", "9", false, kUs, 57},
    {"1", "&", false, kFrench, 49},  // French digit row
    {"2", "\xC3\xA9", false, kFrench, 50},  // é
    {"5", "(", false, kFrench, 53},
    {"0", "\xC3\xA0", false, kFrench, 48},  // à
    {"Keypad 0", "Keypad 0", false, kUs, 96},
    {"Keypad 5", "Keypad 5", false, kUs, 101},
    {"Keypad 9", "Keypad 9", false, kUs, 105},
    {"[", "[", false, kUs, 219},  // a lens's f-stops: what the layout prints
    {"]", "]", false, kUs, 221},
    {"'", "[", false, kUs, 219},
    {"-", "[", false, kUs, 219},  // Dvorak: [ where a US keyboard has -
    {"[", "/", false, kUs, 0},    // and / where a US keyboard has [
    {"[", "^", false, kFrench, 219},  // the keys at the US positions of [ and ]
    {"]", "$", false, kFrench, 221},
    {"[", "\xC3\xBC", false, kGerman, 219},  // ü
    {"]", "+", false, kGerman, 221},
    {"-", "-", false, kUs, 189},  // the exposure's keys, right of the digit row
    {"=", "=", false, kUs, 187},
    {"-", ")", false, kFrench, 189},  // by position: French prints ) and = there
    {"=", "=", false, kFrench, 187},
    {"6", "-", false, kFrench, 54},   // and its - is the digit row's 6
    {"-", "\xC3\x9F", false, kGerman, 189},  // ß
    {"=", "dead_acute", false, kGerman, 187},
    {"]", "=", false, kUs, 187},  // Dvorak: = where a US keyboard has ], - where it has '
    {"'", "-", false, kUs, 189},
    {"=", "]", false, kUs, 221},  // and its ] where a US keyboard has =
    {"-", "-", true, kUs, 0},
    {"[", "^", false, kUs, 0},  // a layout with a key for [ elsewhere
    {"[", "^", true, kFrench, 0},
    {"5", "(", true, kFrench, 0},  // AltGr 5 prints [ on a French keyboard
    {"8", "8", true, kGerman, 0},  // and AltGr 8 on a German one
    {"Escape", "Escape", false, kUs, 27},
    {"Space", "Space", false, kUs, 32},
    {"F1", "F1", false, kUs, 112},
    {"F12", "F12", false, kUs, 123},
    {"F10", "F10", false, kUs, 0},
    {"D", "D", true, kUs, 0},
    {"1", "&", true, kFrench, 0},
    {"F1", "F1", true, kUs, 0},
};

TEST(KeyMapping, SdlKeysBecomeVirtualKeyCodes) {
  for (const KeyCase& key : kKeys) {
    SCOPED_TRACE(std::string(key.position) + " as " + key.key + " on a layout with \"" +
                 key.layout + "\"" + (key.alt ? " with Alt" : ""));
    EXPECT_EQ(PlatformVirtualKeyForKeyName(key.position, key.key, key.alt, key.layout),
              key.virtualKey);
  }
}

}  // namespace
