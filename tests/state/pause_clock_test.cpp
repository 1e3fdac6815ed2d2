// The scene clock under pauses: it stands still while paused and goes on
// from there, whatever the millisecond clock did meanwhile (a wrap too).
#include <gtest/gtest.h>

#include <cstdint>

#include "state/state.h"

namespace {

struct ClockStep {
  const char* what;
  int pause;  // 1 pause, 0 resume, -1 neither, at `now`
  uint32_t now;
  uint32_t scene;  // SceneMilliseconds(now) afterwards
};

TEST(PauseClock, StandsStillWhilePausedAndGoesOnWithoutAJump) {
  const ClockStep steps[] = {
      {"unpaused it is the clock", -1, 5000, 5000},
      {"paused at 6000", 1, 6000, 6000},
      {"still at 6000 seconds later", -1, 9000, 6000},
      {"a second pause changes nothing", 1, 9500, 6000},
      {"resumed at 10000", 0, 10000, 6000},
      {"goes on from there", -1, 10250, 6250},
      {"a second resume changes nothing", 0, 11000, 7000},
      {"paused again just before the clock wraps", 1, 0xFFFFFF00u, 0xFFFFFF00u - 4000},
      {"resumed after the wrap", 0, 0x100u, 0xFFFFFF00u - 4000},
      {"and on", -1, 0x200u, 0xFFFFFF00u - 4000 + 0x100},
  };
  for (const ClockStep& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.pause >= 0) {
      SetPaused(step.pause == 1, step.now);
    }
    EXPECT_EQ(SceneMilliseconds(step.now), step.scene);
  }
}

}  // namespace
