// IsOccluded on a real depth buffer.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/points.h"

namespace {

class Occlusion : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    UseWindowProjection();
    FillDepth(1.0);
  }

  // A square of half-width `half` across the view axis at eye depth z, drawn
  // into the depth buffer as the scene's geometry is.
  static void DrawSquare(float z, float half) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBegin(GL_QUADS);
    glVertex3f(-half, -half, z);
    glVertex3f(half, -half, z);
    glVertex3f(half, half, z);
    glVertex3f(-half, half, z);
    glEnd();
  }

  TestGlWindow m_Window;
  Camera m_Camera;
};

TEST_F(Occlusion, NothingDrawnHidesNothingInFrontOfTheFarPlane) {
  EXPECT_FALSE(m_Camera.IsOccluded(P(0, 0, -10)));
  EXPECT_FALSE(m_Camera.IsOccluded(P(3, -2, -999)));
}

TEST_F(Occlusion, ASurfaceInFrontHidesThePointButNotOneBeforeIt) {
  DrawSquare(-20.0f, 1.0f);
  EXPECT_TRUE(m_Camera.IsOccluded(P(0, 0, -50)));
  EXPECT_TRUE(m_Camera.IsOccluded(P(0.5f, 0.5f, -20.5f)));
  EXPECT_FALSE(m_Camera.IsOccluded(P(0, 0, -19)));
  EXPECT_FALSE(m_Camera.IsOccluded(P(5, 0, -50)));  // beside the square
}

TEST_F(Occlusion, IsBlindToTheCurrentDepthTestAndChangesNoState) {
  DrawSquare(-20.0f, 1.0f);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_MODELVIEW);
  EXPECT_TRUE(m_Camera.IsOccluded(P(0, 0, -50)));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

// Orthographic with near -1 and far 1: a point at z has window depth
// (1 - z) / 2 exactly, so a stored depth d is met exactly by z = 1 - 2d.
TEST_F(Occlusion, EqualDepthIsNotOccluded) {
  UseProjection([] { glOrtho(-1, 1, -1, 1, -1, 1); });
  DrawSquare(0.3f, 0.5f);
  const float stored = ReadDepth(400, 300);
  ASSERT_GT(stored, 0.0f);
  ASSERT_LT(stored, 1.0f);
  const float equalZ = 1.0f - 2.0f * stored;
  EXPECT_FALSE(m_Camera.IsOccluded(P(0, 0, equalZ)));
  EXPECT_TRUE(m_Camera.IsOccluded(P(0, 0, std::nextafter(equalZ, -1.0f))));
}

TEST_F(Occlusion, OnTheFarPlaneOfAClearedBufferIsNotOccluded) {
  UseProjection([] { glOrtho(-1, 1, -1, 1, -1, 1); });
  EXPECT_FALSE(m_Camera.IsOccluded(P(0, 0, -1)));  // window depth exactly 1
}

// Pixels are found by truncating toward zero: (-0.7, 5.9) reads pixel (0, 5).
TEST_F(Occlusion, WindowCoordinatesAreTruncatedTowardZero) {
  UsePixelProjection();
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 5, 1, 1);
  FillDepth(0.0);  // only pixel (0, 5) holds something in front of everything
  glDisable(GL_SCISSOR_TEST);
  EXPECT_TRUE(m_Camera.IsOccluded(P(-0.7f, 5.9f, 0)));
  EXPECT_TRUE(m_Camera.IsOccluded(P(0.9f, 5.1f, 0)));
  EXPECT_FALSE(m_Camera.IsOccluded(P(1.1f, 5.5f, 0)));
  EXPECT_FALSE(m_Camera.IsOccluded(P(0.5f, 6.0f, 0)));
}

// Nothing drawn can hide a point that projects outside the drawable area, so
// such a point is visible whatever the depth buffer holds.
struct OutsideCase {
  const char* name;
  float x, y;  // window coordinates through glOrtho(0, 800, 0, 600); -0.5 is pixel 0
};

class OcclusionOutside : public Occlusion, public testing::WithParamInterface<OutsideCase> {};

TEST_P(OcclusionOutside, IsNotOccluded) {
  UsePixelProjection();
  FillDepth(0.0);  // every pixel of the window is in front of the point
  ASSERT_TRUE(m_Camera.IsOccluded(P(400, 300, 0)));
  EXPECT_FALSE(m_Camera.IsOccluded(P(GetParam().x, GetParam().y, 0)));
}

INSTANTIATE_TEST_SUITE_P(Occlusion, OcclusionOutside,
                         testing::Values(OutsideCase{"Left", -1.5f, 300},
                                         OutsideCase{"Right", 800.5f, 300},
                                         OutsideCase{"Below", 400, -1.5f},
                                         OutsideCase{"Above", 400, 600.5f},
                                         OutsideCase{"FarAway", -3e9f, 3e9f}),
                         [](const testing::TestParamInfo<OutsideCase>& param) {
                           return param.param.name;
                         });

// The viewport does not bound the test: a point outside it but inside the
// drawable reads the depth stored there.
TEST_F(Occlusion, PointBeyondTheViewportButInsideTheWindowReadsItsDepth) {
  UseProjection([] { glOrtho(0, 400, 0, 300, -1, 1); });
  glViewport(0, 0, 400, 300);
  FillDepth(0.0);
  EXPECT_TRUE(m_Camera.IsOccluded(P(200, 150, 0)));
  EXPECT_TRUE(m_Camera.IsOccluded(P(500, 150, 0)));
  EXPECT_TRUE(m_Camera.IsOccluded(P(200, 450, 0)));
  FillDepth(1.0);
  EXPECT_FALSE(m_Camera.IsOccluded(P(500, 150, 0)));
}

// The frame always uses an 800 x 600 viewport; in a smaller window part of it
// lies beyond the drawable, where no depth can be read.
TEST(OcclusionSmallWindow, PointInTheViewportButBeyondTheDrawableIsNotOccluded) {
  TestGlWindow window(400, 300);
  ASSERT_TRUE(window.ok());
  UsePixelProjection();
  FillDepth(0.0);
  const Camera camera;
  EXPECT_TRUE(camera.IsOccluded(P(200, 150, 0)));
  EXPECT_FALSE(camera.IsOccluded(P(600, 150, 0)));
  EXPECT_FALSE(camera.IsOccluded(P(200, 450, 0)));
}

// A point in the plane of the eye has no window position; it counts as hidden.
TEST_F(Occlusion, PointThatCannotBeProjectedIsOccluded) {
  EXPECT_TRUE(m_Camera.IsOccluded(P(1, 1, 0)));
}

}  // namespace
