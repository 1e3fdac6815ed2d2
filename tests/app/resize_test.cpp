// The projection follows the client size; a side of 0 counts as one pixel.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "app/app.h"
#include "tests/support/gl_window.h"

namespace {

TEST(ResizeScene, ZeroHeightGivesOnePixelAndTheWidthAsAspect) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  // Starts in the projection mode so that the check for GL_MODELVIEW below shows that ResizeScene
  // switched back itself.
  glMatrixMode(GL_PROJECTION);
  ResizeScene(800, 0);

  int viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 1);

  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  // 22.5 degrees is half of a 45 degree vertical field of view; its cotangent is about 2.414.
  const double focal = 1.0 / std::tan(22.5 * M_PI / 180.0);
  EXPECT_NEAR(projection[5], focal, 1e-5);
  // The aspect is 800 / 1, so the expected value is only about 0.003, hence the tighter tolerance.
  EXPECT_NEAR(projection[0], focal / 800.0, 1e-7);
  EXPECT_NEAR(projection[14], -2.0 * 1000.0 / 999.0, 1e-4);  // near 1, far 1000

  int mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  float modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  for (int i = 0; i < 16; ++i) {
    // Indices 0, 5, 10 and 15 are the diagonal, so this expects the identity.
    EXPECT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f);
  }
}

// A client size as given, and the viewport it must produce.
struct ClientSize {
  const char* name;
  int width, height;
  int viewportWidth, viewportHeight;
};

// A zero width would give GLU an aspect of 0, which it ignores, leaving the
// identity as the projection; the frustum planes assume a perspective.
const ClientSize kZeroWidths[] = {
    {"no width", 0, 600, 1, 600},
    {"neither width nor height", 0, 0, 1, 1},
    {"one pixel", 1, 1, 1, 1},
};

TEST(ResizeScene, ZeroWidthGivesOnePixelAndAPerspective) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  const double focal = 1.0 / std::tan(22.5 * M_PI / 180.0);
  // All sizes share one window, so each call must fully replace the projection left by the last.
  for (const ClientSize& c : kZeroWidths) {
    SCOPED_TRACE(c.name);
    ResizeScene(c.width, c.height);
    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], c.viewportWidth);
    EXPECT_EQ(viewport[3], c.viewportHeight);

    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const double aspect = static_cast<double>(c.viewportWidth) / c.viewportHeight;
    // The tolerance is relative because the value ranges from about 2.4 at aspect 1 to about 1448
    // at 1 / 600.
    EXPECT_NEAR(projection[0], focal / aspect, 1e-3 * focal / aspect);
    EXPECT_NEAR(projection[5], focal, 1e-5);
    // -1 here and 0 at index 15 mark a perspective; an identity would hold 0 and 1.
    EXPECT_EQ(projection[11], -1.0f);
    EXPECT_NEAR(projection[14], -2.0 * 1000.0 / 999.0, 1e-4);
    EXPECT_EQ(projection[15], 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
