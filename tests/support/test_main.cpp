// Every test binary draws on Mesa's software renderer through SDL's offscreen
// driver, so no display is needed. Every test starts from the program's state
// at start and leaves it so, whatever order the tests run in: ResetProgramState
// resets every subsystem's globals (tests/boundary/reset_coverage_test.cpp
// fails for one it misses), so fixtures reset nothing by hand.
#include <gtest/gtest.h>

#include <cstdlib>

#include "state/state.h"
#include "tests/support/pin_gl_drivers.h"

namespace {

// Before each test's fixture is made and after it has gone.
class ProgramStateReset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { ResetProgramState(); }
  void OnTestEnd(const testing::TestInfo&) override { ResetProgramState(); }
};

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  PinGlDrivers();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ProgramStateReset);
  return RUN_ALL_TESTS();
}
