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
  // Two downs and a single up must leave the key released, so the state is a flag and not a count.
  MainWindowProc(Key(EventKind::KeyDown, 'D'));  // auto-repeat
  EXPECT_TRUE(g_Keys['D']);
  MainWindowProc(Key(EventKind::KeyUp, 'D'));
  EXPECT_FALSE(g_Keys['D']);
}

// Both directions are checked, since g_Active starts true and the last expectation alone would
// prove nothing.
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
  // Empties the queue of events from opening the window, so a Quit found later comes from the
  // Close.
  while (PlatformPollEvent(&event)) {
  }
  event.kind = EventKind::Close;
  MainWindowProc(event);
  bool sawQuit = false;
  while (PlatformPollEvent(&event)) {
    // Reads on to the end, as other events may stand around the Quit.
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
  // The focal length cancels in this ratio, leaving the aspect: 400 / 100 = 4.
  EXPECT_NEAR(projection[5] / projection[0], 4.0, 1e-5);
}

}  // namespace
