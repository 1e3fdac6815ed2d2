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
  // g_Keys outlives the test, so this release also leaves D up for the next one.
  MainWindowProc(Key(EventKind::KeyUp, 'D'));
  EXPECT_FALSE(g_Keys['D']);
}

// The pointer's place follows every mouse event that has one, the left
// button is held from its press to its release, and notches add up until the
// scene takes them.
TEST(MainWindowProc, ThePointerItsButtonAndTheWheelAreRecorded) {
  struct Step {
    EventKind kind;
    int x, y, notches;
    // The state after the step, so a row also checks the fields its event must leave alone.
    PointerState after;
  };
  // The steps build on one another. The wheel events carry 0, 0, yet the pointer must stay at -5,
  // 700, a place outside the client area reached by dragging. Notches of 2 and -3 leave -1, which
  // the button's release keeps.
  const Step steps[] = {
      {EventKind::PointerMove, 10, 20, 0, {10, 20, false, 0}},
      {EventKind::LeftButtonDown, 11, 21, 0, {11, 21, true, 0}},
      {EventKind::PointerMove, -5, 700, 0, {-5, 700, true, 0}},
      {EventKind::Wheel, 0, 0, 2, {-5, 700, true, 2}},
      {EventKind::Wheel, 0, 0, -3, {-5, 700, true, -1}},
      {EventKind::LeftButtonUp, 30, 40, 0, {30, 40, false, -1}},
  };
  for (const Step& step : steps) {
    PlatformEvent event;
    event.kind = step.kind;
    event.x = step.x;
    event.y = step.y;
    event.notches = step.notches;
    MainWindowProc(event);
    EXPECT_EQ(g_Pointer.x, step.after.x);
    EXPECT_EQ(g_Pointer.y, step.after.y);
    EXPECT_EQ(g_Pointer.leftHeld, step.after.leftHeld);
    EXPECT_EQ(g_Pointer.wheelNotches, step.after.wheelNotches);
  }
  // Otherwise the -1 notch would be the next test's starting point.
  g_Pointer = PointerState{};
}

TEST(MainWindowProc, MinimisedStateDecidesActivity) {
  PlatformEvent event;
  event.kind = EventKind::Activate;
  event.minimised = true;
  MainWindowProc(event);
  EXPECT_FALSE(g_Active);
  // Only the flag changes in the repeated event, so it alone decides the outcome.
  event.minimised = false;
  MainWindowProc(event);
  EXPECT_TRUE(g_Active);
}

TEST(MainWindowProc, CloseRequestEndsTheLoopThroughAQuitEvent) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  PlatformEvent event;
  // Empties the queue of what opening the window may have left, so that a Quit seen below comes
  // from the Close.
  while (PlatformPollEvent(&event)) {
  }
  event.kind = EventKind::Close;
  MainWindowProc(event);
  bool sawQuit = false;
  while (PlatformPollEvent(&event)) {
    // Keeps reading after the Quit, so no event is left for the next test.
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
  // OpenGL stores matrices by column, so elements 0 and 5 are the x and y scales. In a perspective
  // projection y over x is width over height: 400 / 100 = 4.
  EXPECT_NEAR(projection[5] / projection[0], 4.0, 1e-5);
}

}  // namespace
