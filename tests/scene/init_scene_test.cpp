// The set-up of a new context: fixed state, the camera's start values, the
// flare textures and the cylinder's display list.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "app/app.h"
#include "camera/camera.h"
#include "maze/maze.h"
#include "scene/scene.h"
#include "tests/support/gl_window.h"

namespace {

class InitSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    g_MazeMode = 0;
    PlatformTestSeam().milliseconds = [] { return 123456u; };
    ASSERT_TRUE(CreateMainWindow("Glarescope", 800, 600, 32, false));
  }
  void TearDown() override {
    DestroyMainWindow();
    g_MazeMode = 1;
  }
  BoxRecorder m_Boxes;  // also resets the seam afterwards
};

TEST_F(InitSceneTest, SetsTheFixedState) {
  EXPECT_TRUE(m_Boxes.boxes().empty());
  EXPECT_EQ(GlInteger(GL_SHADE_MODEL), GL_SMOOTH);
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 0.0f);
  EXPECT_EQ(clear[3], 0.5f);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(GlInteger(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(GlInteger(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
  EXPECT_EQ(g_LastFpsTime, 123456u);
}

TEST_F(InitSceneTest, GivesTheCameraItsLimitsAndFourDistinctTextures) {
  EXPECT_EQ(g_Camera.m_MaxHeadingStep, 1.0f);
  EXPECT_EQ(g_Camera.m_MaxPitchStep, 1.0f);
  EXPECT_EQ(g_Camera.m_Heading, 0.0f);
  const uint32_t names[] = {g_Camera.m_HardGlowTexture, g_Camera.m_BigGlowTexture,
                            g_Camera.m_HaloTexture, g_Camera.m_StreaksTexture};
  for (uint32_t name : names) {
    ASSERT_TRUE(glIsTexture(name));
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_GT(width, 0);
    EXPECT_EQ(width & (width - 1), 0) << "power-of-two side";
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[1], names[2]);
  EXPECT_NE(names[2], names[3]);
}

TEST_F(InitSceneTest, CylinderListTranslatesAndLeavesLightingOff) {
  ASSERT_TRUE(glIsList(g_CylinderList));
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glCallList(g_CylinderList);
  float modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  EXPECT_EQ(modelView[14], -2.0f);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[2], 1.0f);
  EXPECT_EQ(colour[0], 0.0f);
}

TEST_F(InitSceneTest, NewContextResetsHeadingButKeepsPitchAndPosition) {
  g_Camera.m_Heading = 30.0f;
  g_Camera.m_Pitch = 12.0f;
  g_Camera.m_Position.z = -7.0f;
  DestroyMainWindow();
  ASSERT_TRUE(CreateMainWindow("Korvel's OpenGL Framework", 800, 600, 16, false));
  EXPECT_EQ(g_Camera.m_Heading, 0.0f);
  EXPECT_EQ(g_Camera.m_Pitch, 12.0f);
  EXPECT_EQ(g_Camera.m_Position.z, -7.0f);
  EXPECT_TRUE(glIsTexture(g_Camera.m_HaloTexture));
  g_Camera.m_Pitch = 0.0f;
  g_Camera.m_Position.z = 0.0f;
}

}  // namespace
