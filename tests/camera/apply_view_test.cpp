// ApplyView against the model-view matrix that GL really holds afterwards: the
// line of sight it stores must be where that matrix looks, and the eye must sit
// at the position it stores.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera.h"
#include "state/state.h"
#include "tests/support/gl_window.h"

namespace {

struct Vec {
  double x, y, z;
};

// The view matrix V maps the world to eye space, where the eye looks along -z.
// Its rotation part is orthonormal, so the world line of sight is minus its
// third row, and V * eye = origin.
struct HeldView {
  // Column-major, as GL stores it: element (row, column) is m[4 * column + row], so the third row
  // is m[2], m[6], m[10] and the translation is m[12] to m[14].
  float m[16];

  // A snapshot of the matrix at construction: build it after the ApplyView it is meant to check,
  // with the window's context current.
  HeldView() { glGetFloatv(GL_MODELVIEW_MATRIX, m); }
  Vec LineOfSight() const { return {-m[2], -m[6], -m[10]}; }
  Vec ToEye(Vec p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
};

// A tolerance of 0 demands exact equality; the trace puts the label in front of whichever
// component fails.
void ExpectNear(Vec actual, Vec expected, double tolerance, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Vec Of(const Vector3& v) { return {v.x, v.y, v.z}; }
Vec Of(const Point3& p) { return {p.x, p.y, p.z}; }

class ApplyViewOnGl : public testing::Test {
 protected:
  // The checks read the modelview matrix as the view alone, so it has to start as the identity. A
  // window that fails to open ends the test here, before its body runs.
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // Declared before the camera, so it is destroyed after it and the camera's destructor runs with
  // the window still in place.
  TestGlWindow m_Window;
  Camera m_Camera;
};

struct Orientation {
  float heading, pitch;
};

class ApplyViewDirection : public ApplyViewOnGl,
                           public testing::WithParamInterface<Orientation> {};

TEST_P(ApplyViewDirection, IsTheLineOfSightOfTheHeldMatrix) {
  const auto [heading, pitch] = GetParam();
  m_Camera.m_Heading = heading;
  m_Camera.m_Pitch = pitch;
  m_Camera.ApplyView();

  // Heading 90, pitch 0 gives (1, 0, 0); heading 0, pitch 90 gives (0, -1, 0), so a positive pitch
  // looks down.
  const double h = heading * M_PI / 180.0, p = pitch * M_PI / 180.0;
  const Vec expected{std::sin(h) * std::cos(p), -std::sin(p), -std::cos(h) * std::cos(p)};
  ExpectNear(Of(m_Camera.m_DirectionVector), expected, 1e-6, "closed form");
  ExpectNear(Of(m_Camera.m_DirectionVector), HeldView().LineOfSight(), 1e-6, "GL matrix");
  // The stored magnitude stays 0 although the direction has length 1; it cannot be read as the
  // vector's length.
  EXPECT_EQ(m_Camera.m_DirectionVector.m_Magnitude, 0.0f);
}

// Pitches past 90 make cos(p) negative and reverse the horizontal part: heading 180, pitch 200
// looks along about (0, 0.34, -0.94), not towards +z.
INSTANTIATE_TEST_SUITE_P(Camera, ApplyViewDirection,
                         testing::Values(Orientation{0, 0}, Orientation{90, 0},
                                         Orientation{0, 90}, Orientation{45, 30},
                                         Orientation{-120, -60}, Orientation{180, 200},
                                         Orientation{30, 100}, Orientation{-360, 360}));

TEST_F(ApplyViewOnGl, StraightAheadMovesByTheSpeed) {
  m_Camera.m_ForwardSpeed = 0.01f;
  m_Camera.ApplyView();
  ExpectNear(Of(m_Camera.m_DirectionVector), {0, 0, -1}, 0, "direction");
  ExpectNear(Of(m_Camera.m_Position), {0, 0, -0.01f}, 0, "position");
  const HeldView view;
  // Moving the eye to z = -0.01 shifts the world by +0.01, which is element 14.
  const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.01f, 1};
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(view.m[i], translation[i]) << "element " << i;
  }
}

TEST_F(ApplyViewOnGl, MovesWhereItLooksAndSitsAtItsPosition) {
  m_Camera.m_Heading = 30.0f;
  m_Camera.m_Pitch = -20.0f;
  m_Camera.m_ForwardSpeed = 0.5f;
  m_Camera.m_Position.x = 1.0f;
  m_Camera.m_Position.y = 2.0f;
  m_Camera.m_Position.z = 3.0f;
  m_Camera.ApplyView();

  const Vec d = Of(m_Camera.m_DirectionVector);
  // The expected position is the old one plus speed times the new direction, so a step along the
  // direction held before the call would fail.
  ExpectNear(Of(m_Camera.m_Position), {1 + 0.5 * d.x, 2 + 0.5 * d.y, 3 + 0.5 * d.z}, 1e-6,
             "moved along the line of sight");
  const HeldView view;
  const Vec eye = Of(m_Camera.m_Position);
  // The view has to use the position after the move: one built from the old position would be off
  // by the step of 0.5, far beyond the tolerance.
  ExpectNear(view.ToEye(eye), {0, 0, 0}, 1e-5, "the eye");
  ExpectNear(view.ToEye({eye.x + d.x, eye.y + d.y, eye.z + d.z}), {0, 0, -1}, 1e-5,
             "one unit ahead");
}

TEST_F(ApplyViewOnGl, ZeroSpeedStillTurnsButStaysPut) {
  m_Camera.m_DirectionVector.x = 7.0f;  // a stale direction is replaced
  m_Camera.m_Heading = 90.0f;
  m_Camera.m_Position.z = -4.0f;
  m_Camera.ApplyView();
  ExpectNear(Of(m_Camera.m_DirectionVector), {1, 0, 0}, 1e-6, "direction");
  ExpectNear(Of(m_Camera.m_Position), {0, 0, -4}, 0, "position");
  ExpectNear(HeldView().ToEye({0, 0, -4}), {0, 0, 0}, 1e-6, "the eye");
}

TEST_F(ApplyViewOnGl, RepeatedFramesKeepAUnitDirectionAndAccumulatePosition) {
  m_Camera.m_Heading = 45.0f;
  m_Camera.m_ForwardSpeed = 0.01f;
  for (int frame = 0; frame < 100; ++frame) {
    // The matrix starts afresh each frame while the position carries over in the camera; without
    // the reset the views would pile up on each other.
    glLoadIdentity();
    m_Camera.ApplyView();
  }
  // 100 steps of 0.01 add up to one unit, so the position ends where the unit direction points.
  // Its tolerance is wider because every addition rounds.
  const double s = std::sqrt(0.5);
  ExpectNear(Of(m_Camera.m_DirectionVector), {s, 0, -s}, 1e-6, "direction");
  ExpectNear(Of(m_Camera.m_Position), {s, 0, -s}, 1e-4, "position after 100 x 0.01");
}

// Paused, the camera turns but does not fly; resumed, it flies on.
TEST_F(ApplyViewOnGl, PausedTheCameraDoesNotFly) {
  m_Camera.m_ForwardSpeed = 0.5f;
  // The pause is held outside the camera, so it has to be lifted again before the test ends, or
  // later tests in the same process would start paused.
  SetPaused(true, 0);
  m_Camera.ApplyView();
  EXPECT_EQ(m_Camera.m_Position.z, 0.0f);
  SetPaused(false, 0);
  glLoadIdentity();
  m_Camera.ApplyView();
  // One step of 0.5, not two: the paused frame is not made up for after resuming.
  EXPECT_FLOAT_EQ(m_Camera.m_Position.z, -0.5f);
}

}  // namespace
