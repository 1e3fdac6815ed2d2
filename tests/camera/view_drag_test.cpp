// Dragging the view: checked on real GL, whose gluUnProject and gluProject
// under the window's own perspective say where a scene point was and is seen.
#include "camera/view_drag.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "camera/view_projection.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_window.h"

namespace {

struct DragCase {
  const char* name;
  ViewAngles start;
  ViewOffset from, to;  // pixels from the view's centre, y up
};

const DragCase kDragCases[] = {
    {"no motion", {0, 0}, {120, -80}, {120, -80}},
    {"a few pixels right", {0, 0}, {0, 0}, {7, 0}},
    {"the centre to the top right corner", {0, 0}, {0, 0}, {400, 300}},
    {"a corner to the opposite one", {10, -5}, {-399, -299}, {399, 299}},
    {"to just outside the frame", {0, 0}, {300, 200}, {470, 340}},
    {"looking up and turned round", {215, -40}, {-50, 60}, {180, -150}},
    {"looking down, a drag upwards", {-30, 60}, {0, -200}, {20, 250}},
    {"upside down", {20, 150}, {100, 100}, {-60, 30}},
};

// The view transform as the camera sets it, from GL's own turns.
void LoadView(const ViewAngles& angles) {
  glLoadIdentity();
  glRotated(angles.pitch, 1.0, 0.0, 0.0);
  glRotated(angles.heading, 0.0, 1.0, 0.0);
}

struct Window {
  double x, y, depth;
};

Window Project(const ViewAngles& angles, const double world[3]) {
  GLdouble model[16], projection[16];
  GLint viewport[4];
  LoadView(angles);
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  Window window{};
  EXPECT_EQ(gluProject(world[0], world[1], world[2], model, projection, viewport, &window.x,
                       &window.y, &window.depth),
            GL_TRUE);
  return window;
}

class ViewDragTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    UseWindowProjection();
  }
  TestGlWindow m_Window;
};

TEST_F(ViewDragTest, ThePointUnderThePointerFollowsIt) {
  for (const DragCase& c : kDragCases) {
    SCOPED_TRACE(c.name);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    LoadView(c.start);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double world[3];
    ASSERT_EQ(gluUnProject(400.0 + c.from.x, 300.0 + c.from.y, 0.9, model, projection, viewport,
                           &world[0], &world[1], &world[2]),
              GL_TRUE);

    const ViewAngles turned = DragView(c.start, c.from, c.to, FlareFocalPixels());
    const Window seen = Project(turned, world);
    EXPECT_NEAR(seen.x, 400.0 + c.to.x, 1e-3);
    EXPECT_NEAR(seen.y, 300.0 + c.to.y, 1e-3);
    EXPECT_GT(seen.depth, 0.0);  // ahead of the eye, not behind it
    EXPECT_LT(seen.depth, 1.0);
    EXPECT_LT(std::fabs(turned.heading - c.start.heading), 180.0);
    EXPECT_LT(std::fabs(turned.pitch - c.start.pitch), 180.0);
  }
}

// A drag of a few pixels turns the view a little, never round the other way.
TEST_F(ViewDragTest, ASmallDragIsASmallTurn) {
  for (const DragCase& c : kDragCases) {
    SCOPED_TRACE(c.name);
    const ViewOffset nudged = {c.from.x + 2.0, c.from.y - 1.0};
    const ViewAngles turned = DragView(c.start, c.from, nudged, FlareFocalPixels());
    EXPECT_LT(std::fabs(turned.heading - c.start.heading) + std::fabs(turned.pitch - c.start.pitch),
              1.0);
  }
}

// The light 50 units straight ahead: dragged from its pixel, it is seen where
// the pointer let go, for the camera's own projection constant.
TEST_F(ViewDragTest, TheFocalLengthIsThatOfTheWindowsPerspective) {
  const double light[3] = {0.0, 0.0, -50.0};
  const ViewAngles turned = DragView({0, 0}, {0, 0}, {-250, 180}, FlareFocalPixels());
  const Window seen = Project(turned, light);
  EXPECT_NEAR(seen.x, 150.0, 1e-3);
  EXPECT_NEAR(seen.y, 480.0, 1e-3);
}

}  // namespace
