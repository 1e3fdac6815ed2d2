// A frame with the maze off: the lit blue cylinder tumbles in the middle of
// the fixed 800 x 600 viewport.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "camera/camera.h"
#include "driver/driver.h"
#include "maze/maze.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"

namespace {

class DrawSceneTest : public testing::Test {
 protected:
  void SetUp() override { g_MazeMode = 0; }
  BoxRecorder m_Boxes;  // resets the seam when it goes
};

TEST_F(DrawSceneTest, CylinderLiesAcrossTheCentreWhenTurnedSideOn) {
  // Both turns are 90 degrees: the cylinder lies along x.
  const TestProgramWindow window(kCylinderAcrossPose);
  ASSERT_TRUE(window.ok());
  DrawFrames(1);

  const Rgb centre = ReadPixel(400, 300);
  EXPECT_GT(centre.b, 60);
  EXPECT_LT(centre.r, centre.b / 2);
  EXPECT_LT(centre.g, centre.b / 2);
  // Along the bar it stays blue; above and below it is the black background.
  EXPECT_GT(ReadPixel(330, 300).b, 40);
  EXPECT_GT(ReadPixel(470, 300).b, 40);
  const Rgb above = ReadPixel(400, 340);
  EXPECT_EQ(above.r + above.g + above.b, 0);
  const Rgb below = ReadPixel(400, 260);
  EXPECT_EQ(below.r + below.g + below.b, 0);

  int viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 600);
}

}  // namespace
