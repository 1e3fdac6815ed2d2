// The projection follows the client size; a zero height counts as one pixel.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "app/app.h"
#include "tests/support/gl_window.h"

namespace {

TEST(ResizeScene, ZeroHeightGivesOnePixelAndTheWidthAsAspect) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  glMatrixMode(GL_PROJECTION);
  ResizeScene(800, 0);

  int viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 1);

  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  const double focal = 1.0 / std::tan(22.5 * M_PI / 180.0);
  EXPECT_NEAR(projection[5], focal, 1e-5);
  EXPECT_NEAR(projection[0], focal / 800.0, 1e-7);
  EXPECT_NEAR(projection[14], -2.0 * 1000.0 / 999.0, 1e-4);  // near 1, far 1000

  int mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  float modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f);
  }
}

}  // namespace
