// The visible fraction on a real depth buffer: a 16 x 16 square of samples
// around the point's pixel, nearer depths hiding, pixels off the drawable
// counting as visible.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "camera/camera.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/points.h"

namespace {

constexpr float kSamples = kVisibilitySide * kVisibilitySide;

// Window pixels [x, x + width) x [y, y + height) hold a depth in front of every
// point the cases ask about (they lie at window depth 0.5).
struct Cover {
  int x, y, width, height;
};

struct FractionCase {
  const char* name;
  std::vector<Cover> covers;
  float x, y;  // the point's window position under glOrtho(0, 800, 0, 600)
  float fraction;
};

class VisibleFraction : public testing::TestWithParam<FractionCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    UsePixelProjection();
    FillDepth(1.0);
  }

  static void Draw(const Cover& cover) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(cover.x, cover.y, cover.width, cover.height);
    FillDepth(0.25);
    glDisable(GL_SCISSOR_TEST);
  }

  TestGlWindow m_Window;
  Camera m_Camera;
};

TEST_P(VisibleFraction, CountsTheSamplesNotHidden) {
  const FractionCase& c = GetParam();
  for (const Cover& cover : c.covers) {
    Draw(cover);
  }
  EXPECT_EQ(m_Camera.VisibleFraction(P(c.x, c.y, 0)), c.fraction);
}

// The square around pixel (400, 300) runs from 392 to 407 both ways.
INSTANTIATE_TEST_SUITE_P(
    Visibility, VisibleFraction,
    testing::Values(
        FractionCase{"NothingDrawn", {}, 400.5f, 300.5f, 1.0f},
        FractionCase{"WholeSquareCovered", {{392, 292, 16, 16}}, 400.5f, 300.5f, 0.0f},
        FractionCase{"LeftHalfCovered", {{0, 0, 400, 600}}, 400.5f, 300.5f, 0.5f},
        FractionCase{"OneColumnShortOfTheSquare", {{0, 0, 392, 600}}, 400.5f, 300.5f, 1.0f},
        FractionCase{"OneRowOfIt", {{0, 300, 800, 1}}, 400.5f, 300.5f, 15 / 16.0f},
        FractionCase{"CoversBesideTheSquareDoNotCount",
                     {{0, 0, 391, 600}, {409, 0, 391, 600}},
                     400.5f, 300.5f, 1.0f},
        // Pixel (2, 300): six of the square's columns lie left of the window.
        FractionCase{"PartlyLeftOfTheDrawable", {{0, 0, 800, 600}}, 2.5f, 300.5f, 6 / 16.0f},
        // Pixel (797, 598): five columns beyond the right, six rows above.
        FractionCase{"PartlyBeyondTheTopRightCorner", {{0, 0, 800, 600}}, 797.5f, 598.5f,
                     1.0f - 11.0f * 10.0f / kSamples},
        FractionCase{"WhollyOffTheDrawable", {{0, 0, 800, 600}}, -40.0f, 300.0f, 1.0f},
        // Truncation toward zero: -0.7 is pixel 0, whose square starts at -8.
        FractionCase{"TruncatedTowardZero", {{0, 0, 800, 600}}, -0.7f, 300.5f, 0.5f}),
    [](const testing::TestParamInfo<FractionCase>& param) { return param.param.name; });

// With the program's projection: a surface in front covering exactly the left
// half of the square hides half of the samples, within one sample.
TEST(VisibleFractionInPerspective, ASurfaceOverHalfTheSquare) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  UseWindowProjection();
  FillDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // From far left up to x = 0 at eye depth 20, over the light 50 units ahead.
  glBegin(GL_QUADS);
  glVertex3f(-10, -10, -20);
  glVertex3f(0, -10, -20);
  glVertex3f(0, 10, -20);
  glVertex3f(-10, 10, -20);
  glEnd();
  const Camera camera;
  EXPECT_NEAR(camera.VisibleFraction(P(0, 0, -50)), 0.5f, 1.0f / kSamples);
  EXPECT_EQ(camera.VisibleFraction(P(0, 0, -19)), 1.0f);  // in front of the surface
  EXPECT_EQ(camera.VisibleFraction(P(-3, 0, -50)), 0.0f);
}

TEST(VisibleFractionInPerspective, PointThatCannotBeProjectedGivesZero) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  UseWindowProjection();
  FillDepth(1.0);
  const Camera camera;
  EXPECT_EQ(camera.VisibleFraction(P(1, 1, 0)), 0.0f);
}

// In a window smaller than the 800 x 600 viewport, the part of the square
// beyond the drawable counts as visible.
TEST(VisibleFractionSmallWindow, SamplesBeyondTheDrawableAreVisible) {
  TestGlWindow window(400, 300);
  ASSERT_TRUE(window.ok());
  UsePixelProjection();
  FillDepth(0.0);
  const Camera camera;
  EXPECT_EQ(camera.VisibleFraction(P(200.5f, 150.5f, 0)), 0.0f);
  EXPECT_EQ(camera.VisibleFraction(P(400.5f, 150.5f, 0)), 0.5f);  // columns 392 to 407
  EXPECT_EQ(camera.VisibleFraction(P(600.5f, 150.5f, 0)), 1.0f);
}

}  // namespace
