// The set-up of a new context: fixed state, the camera's start values, the
// flare's art textures (the generated ones made at their first draw) and the
// cylinder's display list.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <iterator>

#include "app/app.h"
#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "driver/driver.h"
#include "flare/flare_chain.h"
#include "flare/flare_outcome.h"
#include "maze/maze.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/starburst_probe.h"

namespace {

class InitSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    g_MazeMode = 0;
    ScriptedPlatform().milliseconds = [] { return 123456u; };
    ASSERT_TRUE(OpenProgramWindow());
  }
  void TearDown() override {
    DestroyMainWindow();
  }
  BoxRecorder m_Boxes;  // also resets the seam afterwards
};

struct Colour {
  float r, g, b;
};

// A square across the view axis at eye depth z (negative), a fifth of its
// distance to each side, shaded from `left` at its left edge to `right`.
void DrawSquare(float z, Colour left, Colour right) {
  const float half = -0.2f * z;
  glBegin(GL_QUADS);
  glColor3f(left.r, left.g, left.b);
  glVertex3f(-half, -half, z);
  glColor3f(right.r, right.g, right.b);
  glVertex3f(half, -half, z);
  glVertex3f(half, half, z);
  glColor3f(left.r, left.g, left.b);
  glVertex3f(-half, half, z);
  glEnd();
}

void DrawSquare(float z, Colour colour) { DrawSquare(z, colour, colour); }

constexpr Colour kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1};

// Drawn in the state the set-up leaves: the clear gives black and the far
// depth, a square at the same depth replaces one drawn before it, one behind
// stays hidden, and colours blend across a face.
TEST_F(InitSceneTest, FixedStateDrawsDepthTestedSmoothShadedFaces) {
  EXPECT_TRUE(m_Boxes.boxes().empty());
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Rgb cleared = ReadPixel(400, 300);
  EXPECT_EQ(cleared.r + cleared.g + cleared.b, 0);
  DrawSquare(-999.0f, kWhite);  // just inside the far plane: shows only over a clear depth of 1
  EXPECT_EQ(ReadPixel(400, 300).g, 255);
  DrawSquare(-5.0f, kRed);
  DrawSquare(-5.0f, kGreen);  // passes where it is equal
  DrawSquare(-10.0f, kBlue);  // behind: hidden
  const Rgb front = ReadPixel(400, 300);
  EXPECT_EQ(front.r, 0);
  EXPECT_EQ(front.g, 255);
  EXPECT_EQ(front.b, 0);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawSquare(-5.0f, kRed, kGreen);
  const Rgb middle = ReadPixel(400, 300);
  EXPECT_GT(middle.r, 60);
  EXPECT_GT(middle.g, 60);
}

// What no picture here shows: the clear colour's alpha (the pixel format has
// no alpha bits) and the hint (llvmpipe always corrects for perspective).
TEST_F(InitSceneTest, StartsTheFrameRateClockAndAsksForWhatNoPictureShows) {
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[3], 0.5f);
  EXPECT_EQ(GlInteger(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
  EXPECT_EQ(g_LastFpsTime, 123456u);
}

// The four from art files; the two generated ones wait for a sprite that draws them.
TEST_F(InitSceneTest, GivesTheCameraItsLimitsAndFourDistinctTextures) {
  EXPECT_EQ(g_Camera.m_MaxHeadingStep, 1.0f);
  EXPECT_EQ(g_Camera.m_MaxPitchStep, 1.0f);
  EXPECT_EQ(g_Camera.m_Heading, 0.0f);
  EXPECT_EQ(FlareTextureGlName(FlareTexture::Aperture), 0u);
  EXPECT_EQ(FlareTextureGlName(FlareTexture::Starburst), 0u);
  const uint32_t names[] = {FlareTextureGlName(FlareTexture::HardGlow), FlareTextureGlName(FlareTexture::BigGlow),
                            FlareTextureGlName(FlareTexture::Halo), FlareTextureGlName(FlareTexture::Streaks)};
  for (uint32_t name : names) {
    ASSERT_TRUE(glIsTexture(name));
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_GT(width, 0);
    EXPECT_EQ(width & (width - 1), 0) << "power-of-two side";
  }
  for (size_t i = 1; i < std::size(names); ++i) {
    EXPECT_NE(names[i - 1], names[i]);
  }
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
  EXPECT_TRUE(glIsTexture(FlareTextureGlName(FlareTexture::Halo)));
}

// The built-in chain names neither generated texture: its start and its
// drawn frames compute nothing. A chain that names one makes it at its first
// draw, and after a new context again at the first draw there.
TEST_F(InitSceneTest, MakesTheGeneratedTexturesOnlyWhenAChainDrawsThem) {
  g_Camera.m_Heading = 12.0f;  // the light beside the cylinder
  DrawFrames(2);
  ASSERT_EQ(g_FlareOutcome.sight, FlareSight::Drawn);
  EXPECT_EQ(FlareTextureGlName(FlareTexture::Aperture), 0u);
  EXPECT_EQ(FlareTextureGlName(FlareTexture::Starburst), 0u);
  EXPECT_FALSE(StarburstComputed());

  g_FlareChain.elements[1].texture = FlareTexture::Starburst;
  DrawFrames(1);
  EXPECT_TRUE(glIsTexture(FlareTextureGlName(FlareTexture::Starburst)));
  EXPECT_TRUE(StarburstComputed());
  EXPECT_EQ(FlareTextureGlName(FlareTexture::Aperture), 0u);

  DestroyMainWindow();
  ASSERT_TRUE(CreateMainWindow("Korvel's OpenGL Framework", 800, 600, 16, false));
  EXPECT_EQ(FlareTextureGlName(FlareTexture::Starburst), 0u);
  g_Camera.m_Heading = 12.0f;
  DrawFrames(2);
  EXPECT_TRUE(glIsTexture(FlareTextureGlName(FlareTexture::Starburst)));
}

}  // namespace
