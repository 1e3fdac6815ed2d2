// The four camera-facing sprites on a real GL.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera.h"
#include "flare/sprites.h"
#include "tests/flare/flare_gl.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"

namespace {

// The name becomes the end of each test's name, as in
// Flare/Sprites.ModulatesItsTextureByTheColour/Halo, so it must be unique in the table and made of
// letters, digits or underscores.
struct SpriteKind {
  const char* name;
  FlareTexture texture;
};

const SpriteKind kKinds[] = {
    {"Halo", FlareTexture::Halo},
    {"HardGlow", FlareTexture::HardGlow},
    {"BigGlow", FlareTexture::BigGlow},
    {"Streaks", FlareTexture::Streaks},
};

class Sprites : public testing::TestWithParam<SpriteKind> {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no GL call is made without a window.
    ASSERT_TRUE(m_Window.ok());
    UseWindowProjection();
    // Four distinct names, so that a wrong binding shows.
    FlareTextureGlName(FlareTexture::Halo) = MakeSpotTexture(1, 0, 0);
    FlareTextureGlName(FlareTexture::HardGlow) = MakeSpotTexture(0, 1, 0);
    FlareTextureGlName(FlareTexture::BigGlow) = MakeSpotTexture(0, 0, 1);
    FlareTextureGlName(FlareTexture::Streaks) = MakeSpotTexture(1, 1, 1);
  }

  // Draws with the texture of the current parameter, so each TEST_P body below runs once for every
  // entry of kKinds.
  void Draw(float red, float green, float blue, float alpha, Point3 p, float scale) {
    DrawFlareSprite(m_Camera, GetParam().texture, red, green, blue, alpha, p, scale);
  }

  TestGlWindow m_Window;
  Camera m_Camera;
};

TEST_P(Sprites, CoversTheEyeSpaceSquareAndKeepsTheModelView) {
  glTranslatef(0.25f, -0.5f, 0.0f);  // some view on the stack
  float before[16], after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  // The corners expected of a sprite at (0, 0, -10) with scale 1: one unit to each side of its
  // position, in the plane z = -10.
  const WindowPosition lowerLeft = Project(P(-1, -1, -10)), upperRight = Project(P(1, 1, -10));

  const auto sprites = CaptureSprites([&] { Draw(0.2f, 0.4f, 0.6f, 0.8f, P(0, 0, -10), 1.0f); });

  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  // Compared exactly, without a tolerance: a drawing that undid its transforms by multiplying with
  // inverse ones could leave rounding errors and fail here.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(after[i], before[i]) << "model-view element " << i;
  }
  ASSERT_EQ(sprites.size(), 1u);
  const ScreenSprite& s = sprites[0];
  EXPECT_NEAR(s.left, lowerLeft.x, 0.01);
  EXPECT_NEAR(s.bottom, lowerLeft.y, 0.01);
  EXPECT_NEAR(s.right, upperRight.x, 0.01);
  EXPECT_NEAR(s.top, upperRight.y, 0.01);
  EXPECT_TRUE(s.axisAligned);
  // The picture is stretched over the square: s left to right, t bottom to top.
  EXPECT_EQ(s.sLowerLeft, 0.0f);
  EXPECT_EQ(s.tLowerLeft, 0.0f);
  EXPECT_EQ(s.sUpperRight, 1.0f);
  EXPECT_EQ(s.tUpperRight, 1.0f);
  EXPECT_NEAR(s.alpha, 0.8f, 1e-6);
}

TEST_P(Sprites, BindsItsOwnTextureAndLeavesItAndTheColour) {
  glEnable(GL_TEXTURE_2D);
  // Red, green and blue all differ, so a swapped channel shows in the colour read back.
  Draw(0.25f, 0.5f, 0.75f, 0.5f, P(0, 0, -10), 1.0f);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLTextureName>(bound), FlareTextureGlName(GetParam().texture));
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.25f);
  EXPECT_FLOAT_EQ(colour[1], 0.5f);
  EXPECT_FLOAT_EQ(colour[2], 0.75f);
  EXPECT_FLOAT_EQ(colour[3], 0.5f);
}

TEST_P(Sprites, ScaleZeroDrawsNothingButStillSetsTextureAndColour) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  Draw(1, 1, 1, 1, P(0, 0, -10), 0.0f);
  // The sprite's position is straight ahead and lands on pixel (400, 300). Four more pixels on
  // either side are read, so that a small remnant beside the centre shows too.
  for (int x = 396; x <= 404; ++x) {
    const Rgb pixel = ReadPixel(x, 300);
    EXPECT_EQ(pixel.r + pixel.g + pixel.b, 0) << "x " << x;
  }
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLTextureName>(bound), FlareTextureGlName(GetParam().texture));
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1.0f);
}

TEST_P(Sprites, ModulatesItsTextureByTheColour) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Both draws lie at the same depth and only the colour buffer is cleared between them. With GL's
  // default GL_LESS test, depth written by the first draw could reject the second.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  Draw(1, 1, 1, 1, P(0, 0, -10), 1.0f);
  const Rgb full = ReadPixel(400, 300);
  glClear(GL_COLOR_BUFFER_BIT);
  Draw(0.5f, 0.5f, 0.5f, 1, P(0, 0, -10), 1.0f);
  const Rgb half = ReadPixel(400, 300);
  // Summed over the channels, since the kinds' textures are made in different colours and one may
  // light a single channel. The lower bound also keeps the halving checks from passing on a black
  // picture.
  EXPECT_GT(full.r + full.g + full.b, 200);
  // The tolerance leaves room for rounding to whole colour steps: a full value of 255 halves to
  // 127.5, and 126 to 129 pass.
  EXPECT_NEAR(half.r, full.r / 2.0, 2);
  EXPECT_NEAR(half.g, full.g / 2.0, 2);
  EXPECT_NEAR(half.b, full.b / 2.0, 2);
  glDisable(GL_TEXTURE_2D);
}

INSTANTIATE_TEST_SUITE_P(Flare, Sprites, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<SpriteKind>& param) {
                           return param.param.name;
                         });

// Whatever the view, a sprite placed on the line of sight is seen face-on: an
// axis-aligned square on the screen, centred in the view.
struct View {
  const char* name;
  // In degrees. A pitch beyond 90, such as the 150 of UpsideDown, tips the view over the vertical.
  float heading, pitch;
};

// Has no SetUp of its own, so the test body opens the window and sets the projection itself.
class SpriteFacing : public testing::TestWithParam<View> {};

TEST_P(SpriteFacing, IsASquareInTheCentre) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  UseWindowProjection();
  Camera camera;
  camera.m_Heading = GetParam().heading;
  camera.m_Pitch = GetParam().pitch;
  camera.m_Position = P(3, -2, 7);
  // Must come before m_DirectionVector is read: heading and pitch were only stored as fields
  // above, and this is the call that turns them into the view and its direction.
  camera.ApplyView();
  const Vector3 ahead = camera.m_DirectionVector * 10.0f;
  Point3 centre;
  // The offset along the line of sight is stored first and the camera's position added to it,
  // which puts the sprite 10 units ahead of the camera wherever it stands.
  centre = ahead;
  centre += camera.m_Position;

  const auto sprites = CaptureSprites(
      [&] { DrawFlareSprite(camera, FlareTexture::Halo, 1, 1, 1, 1, centre, 1.0f); });

  ASSERT_EQ(sprites.size(), 1u);
  const ScreenSprite& s = sprites[0];
  EXPECT_TRUE(s.axisAligned);
  EXPECT_NEAR(s.centreX, 400, 0.05);
  EXPECT_NEAR(s.centreY, 300, 0.05);
  // Half-width 1 at distance 10 under a 45-degree view 600 pixels high.
  const double side = 600 * (2.0 / 10.0) / (2 * std::tan(22.5 * M_PI / 180));
  // About 144.85 pixels: 600 * 0.2 = 120, divided by 2 * tan(22.5 degrees) = 0.8284. Width and
  // height are held to the same number, so a stretched picture fails as well.
  EXPECT_NEAR(s.right - s.left, side, 0.05);
  EXPECT_NEAR(s.top - s.bottom, side, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Flare, SpriteFacing,
                         testing::Values(View{"Ahead", 0, 0}, View{"Heading90", 90, 0},
                                         View{"Heading90Pitch30", 90, 30},
                                         View{"HeadingMinus135PitchMinus60", -135, -60},
                                         View{"UpsideDown", 40, 150}),
                         [](const testing::TestParamInfo<View>& param) {
                           return param.param.name;
                         });

}  // namespace
