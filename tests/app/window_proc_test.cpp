// The window procedure only records: keys, the minimised state, size changes
// and a close request.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "app/app.h"
#include "tests/support/gl_window.h"

namespace {

PlatformEvent Key(EventKind kind, int key) {
  PlatformEvent event;
  event.kind = kind;
  event.key = key;
  return event;
}

TEST(MainWindowProc, KeysAreHeldFromDownToUp) {
  MainWindowProc(Key(EventKind::KeyDown, 'D'));
  MainWindowProc(Key(EventKind::KeyDown, 'D'));  // auto-repeat
  EXPECT_TRUE(g_Keys['D']);
  MainWindowProc(Key(EventKind::KeyUp, 'D'));
  EXPECT_FALSE(g_Keys['D']);
}

TEST(MainWindowProc, MinimisedStateDecidesActivity) {
  PlatformEvent event;
  event.kind = EventKind::Activate;
  event.minimised = true;
  MainWindowProc(event);
  EXPECT_FALSE(g_Active);
  event.minimised = false;
  MainWindowProc(event);
  EXPECT_TRUE(g_Active);
}

TEST(MainWindowProc, CloseRequestEndsTheLoopThroughAQuitEvent) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  PlatformEvent event;
  while (PlatformPollEvent(&event)) {
  }
  event.kind = EventKind::Close;
  MainWindowProc(event);
  bool sawQuit = false;
  while (PlatformPollEvent(&event)) {
    sawQuit = sawQuit || event.kind == EventKind::Quit;
  }
  EXPECT_TRUE(sawQuit);
}

TEST(MainWindowProc, SizeChangeSetsTheProjectionForTheNewClient) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  PlatformEvent event;
  event.kind = EventKind::Size;
  event.width = 400;
  event.height = 100;
  MainWindowProc(event);
  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_NEAR(projection[5] / projection[0], 4.0, 1e-5);
}

struct KeyCase {
  const char* name;
  bool alt;
  int virtualKey;
};

// Main-keyboard digits and letters keep their character codes; keypad digits
// must not act as them; Alt combinations and F10 are not recorded.
const KeyCase kKeys[] = {
    {"A", false, 65},      {"Z", false, 90},      {"D", false, 68},
    {"0", false, 48},      {"5", false, 53},      {"9", false, 57},
    {"Keypad 0", false, 96}, {"Keypad 5", false, 101}, {"Keypad 9", false, 105},
    {"Escape", false, 27}, {"Space", false, 32},  {"F1", false, 112},
    {"F12", false, 123},   {"F10", false, 0},     {"D", true, 0},
    {"F1", true, 0},
};

TEST(KeyMapping, SdlKeysBecomeVirtualKeyCodes) {
  for (const KeyCase& key : kKeys) {
    SCOPED_TRACE(key.name);
    EXPECT_EQ(PlatformVirtualKeyForKeyName(key.name, key.alt), key.virtualKey);
  }
}

}  // namespace
