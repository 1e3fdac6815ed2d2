// What SDL's window events become for the program: a shown window is active,
// a restore is an activation followed by the client size.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "state/state.h"
#include "tests/support/gl_window.h"

namespace {

void PushWindowEvent(Uint8 what) {
  SDL_Event event = {};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.windowID = SDL_GetWindowID(reinterpret_cast<SDL_Window*>(g_hWnd));
  SDL_PushEvent(&event);
}

std::vector<PlatformEvent> PendingEvents() {
  std::vector<PlatformEvent> events;
  PlatformEvent event;
  while (PlatformPollEvent(&event)) {
    events.push_back(event);
  }
  return events;
}

class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    PendingEvents();
  }
  TestGlWindow m_Window{640, 480};
};

TEST_F(WindowEventsTest, RestoreActivatesThenGivesTheClientSize) {
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  const std::vector<PlatformEvent> events = PendingEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, EventKind::Activate);
  EXPECT_FALSE(events[0].minimised);
  EXPECT_EQ(events[1].kind, EventKind::Size);
  EXPECT_EQ(events[1].width, 640);
  EXPECT_EQ(events[1].height, 480);
}

TEST_F(WindowEventsTest, MinimiseDeactivatesAndShowingActivates) {
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_SHOWN);
  const std::vector<PlatformEvent> events = PendingEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, EventKind::Activate);
  EXPECT_TRUE(events[0].minimised);
  EXPECT_EQ(events[1].kind, EventKind::Activate);
  EXPECT_FALSE(events[1].minimised);
}

// F1 pressed just before the old window was minimised: the new one is shown
// and must draw.
TEST_F(WindowEventsTest, ShowingTheWindowMakesTheProgramActive) {
  g_Active = false;
  PlatformShowWindow(g_hWnd);
  for (const PlatformEvent& event : PendingEvents()) {
    MainWindowProc(event);
  }
  EXPECT_TRUE(g_Active);
}

}  // namespace
