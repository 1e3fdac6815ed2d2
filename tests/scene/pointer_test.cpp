// The mouse in the program's own frames: a drag with the left button carries
// the light with the pointer, measured with GL's own gluProject; the wheel
// steps a lens by full stops.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "camera/camera.h"
#include "driver/driver.h"
#include "flare/lens_chain.h"
#include "optics/lens_file.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_window.h"

namespace {

// GL's own matrices for the camera as it stands: the flare view's
// perspective and the camera's turns and position.
struct CameraMatrices {
  GLdouble model[16], projection[16];
  GLint viewport[4];
};

CameraMatrices CameraNow() {
  UseWindowProjection();
  glRotated(g_Camera.m_Pitch, 1.0, 0.0, 0.0);
  glRotated(g_Camera.m_Heading, 0.0, 1.0, 0.0);
  const Point3& eye = g_Camera.m_Position;
  glTranslated(-eye.x, -eye.y, -eye.z);
  CameraMatrices m{};
  glGetDoublev(GL_MODELVIEW_MATRIX, m.model);
  glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
  glGetIntegerv(GL_VIEWPORT, m.viewport);
  glLoadIdentity();
  return m;
}

struct Seen {
  double x, y;
};

// Where the world point p is seen in the window now.
Seen Project(const double p[3]) {
  const CameraMatrices m = CameraNow();
  Seen seen{};
  double depth = 0.0;
  EXPECT_EQ(gluProject(p[0], p[1], p[2], m.model, m.projection, m.viewport, &seen.x, &seen.y,
                       &depth),
            GL_TRUE);
  return seen;
}

PlatformEvent PointerEvent(EventKind kind, int x, int y) {
  PlatformEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  return event;
}

class PointerFrames : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    g_MazeMode = 0;
  }
  BoxRecorder m_Boxes;  // resets the seam when it goes
  TestProgramWindow m_Window{kStartUpPose};
};

// The pointer on the light, held and moved in steps across the frame and out
// past its corner: the scene point under the pointer's pixel when it was
// pressed stays under it, and the light within a pixel; released, the view
// stays where it was let go.
TEST_F(PointerFrames, ADragCarriesThePointUnderThePointer) {
  DrawFrames(1);
  MainWindowProc(PointerEvent(EventKind::LeftButtonDown, 400, 299));  // rows from the top
  const CameraMatrices start = CameraNow();
  double grabbed[3];
  ASSERT_EQ(gluUnProject(400.5, 300.5, 0.9, start.model, start.projection, start.viewport,
                         &grabbed[0], &grabbed[1], &grabbed[2]),
            GL_TRUE);
  const Point3& lightAt = g_Camera.m_LightSourcePos;
  const double light[3] = {lightAt.x, lightAt.y, lightAt.z};
  DrawFrames(1);
  const int path[][2] = {{430, 280}, {560, 150}, {790, 10}, {820, -15}, {100, 590}};
  for (const auto& to : path) {
    SCOPED_TRACE(testing::Message() << to[0] << ", " << to[1]);
    MainWindowProc(PointerEvent(EventKind::PointerMove, to[0], to[1]));
    DrawFrames(1);
    const Seen point = Project(grabbed);
    EXPECT_NEAR(point.x, to[0] + 0.5, 0.01);
    EXPECT_NEAR(point.y, 600 - to[1] - 0.5, 0.01);
    const Seen lit = Project(light);
    EXPECT_NEAR(lit.x, to[0] + 0.5, 1.0);
    EXPECT_NEAR(lit.y, 600 - to[1] - 0.5, 1.0);
  }
  MainWindowProc(PointerEvent(EventKind::LeftButtonUp, 100, 590));
  MainWindowProc(PointerEvent(EventKind::PointerMove, 300, 300));
  const float heading = g_Camera.m_Heading;
  const float pitch = g_Camera.m_Pitch;
  DrawFrames(2);
  EXPECT_EQ(g_Camera.m_Heading, heading);
  EXPECT_EQ(g_Camera.m_Pitch, pitch);
}

// Events come in batches between frames: a press and the moves after it in
// one batch still carry the point under the pressed pixel to the pointer.
TEST_F(PointerFrames, APressAndAMoveBeforeTheNextFrameDrag) {
  DrawFrames(1);
  const CameraMatrices start = CameraNow();
  double grabbed[3];
  ASSERT_EQ(gluUnProject(400.5, 300.5, 0.9, start.model, start.projection, start.viewport,
                         &grabbed[0], &grabbed[1], &grabbed[2]),
            GL_TRUE);
  MainWindowProc(PointerEvent(EventKind::LeftButtonDown, 400, 299));
  MainWindowProc(PointerEvent(EventKind::PointerMove, 320, 250));
  MainWindowProc(PointerEvent(EventKind::PointerMove, 250, 180));
  DrawFrames(1);
  const Seen point = Project(grabbed);
  EXPECT_NEAR(point.x, 250.5, 0.01);
  EXPECT_NEAR(point.y, 600 - 180 - 0.5, 0.01);
}

// Moving without the button turns nothing.
TEST_F(PointerFrames, ThePointerAloneTurnsNothing) {
  MainWindowProc(PointerEvent(EventKind::PointerMove, 10, 10));
  DrawFrames(1);
  MainWindowProc(PointerEvent(EventKind::PointerMove, 700, 500));
  DrawFrames(1);
  EXPECT_EQ(g_Camera.m_Heading, 0.0f);
  EXPECT_EQ(g_Camera.m_Pitch, 0.0f);
}

// A notch away opens the lens up a stop, towards stops it down, several
// notches in a frame several stops; without a lens the wheel does nothing.
TEST_F(PointerFrames, TheWheelStepsTheLensByFullStops) {
  static Lens lens;
  char message[256];
  ASSERT_TRUE(ReadLensFile("lenses/double-gauss-50.toml", &lens, message, sizeof message))
      << message;
  ASSERT_TRUE(UseLens(lens));
  struct Turn {
    int notches;
    const char* label;
  };
  const Turn turns[] = {{-1, "2.8"}, {-2, "5.6"}, {1, "4"}, {3, "2.0"}, {0, "2.0"}};
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.notches);
    PlatformEvent event;
    event.kind = EventKind::Wheel;
    event.notches = turn.notches;
    MainWindowProc(event);
    DrawFrames(1);
    EXPECT_STREQ(LensFNumberLabel(), turn.label);
    EXPECT_EQ(g_Pointer.wheelNotches, 0);
  }
  StopUsingLens();
  PlatformEvent event;
  event.kind = EventKind::Wheel;
  event.notches = -1;
  MainWindowProc(event);
  DrawFrames(1);
  EXPECT_STREQ(LensFNumberLabel(), "2.0");
}

}  // namespace
