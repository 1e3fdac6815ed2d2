// Every test binary draws on Mesa's software renderer through SDL's offscreen
// driver, so no display is needed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/gl_window.h"

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  PinGlDrivers();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
