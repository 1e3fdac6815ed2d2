// The generated flare textures on a real GL: made when first needed, the
// aperture drawn upright and turned, and remade when the aperture changes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "optics/starburst.h"
#include "tests/flare/flare_gl.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/starburst_probe.h"

namespace {

class GeneratedTextures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    g_FlareAperture = {5, 0.0, 0.0};
    g_FlareApertureOpening = 1.0;
    MakeFlareTextureWhenMissing(m_Camera, FlareTexture::Aperture);
    MakeFlareTextureWhenMissing(m_Camera, FlareTexture::Starburst);
  }

  // The sprite face-on in the middle of a black frame, its picture unblended.
  BackBuffer Drawn(SpriteOperation draw) {
    UseWindowProjection();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    (m_Camera.*draw)(1, 1, 1, 1, P(0, 0, -10), 2.0f);
    glDisable(GL_TEXTURE_2D);
    DumpBackBuffer(draw == &Camera::DrawAperture ? "aperture_upright" : "aperture_turned");
    return ReadBackBuffer();
  }

  TestGlWindow m_Window;
  Camera m_Camera;
};

TEST(FlareTextureTable, EachRowIsItsOwnTextureAndHasOneSource) {
  for (int i = 0; i < kFlareTextureCount; ++i) {
    const FlareTextureKind& kind = kFlareTextures[i];
    SCOPED_TRACE(kind.name);
    EXPECT_EQ(static_cast<int>(kind.texture), i);
    EXPECT_EQ((kind.artPath != nullptr) + (kind.generate != nullptr), 1);
    EXPECT_EQ(kind.artPath != nullptr, kind.failure != nullptr);
    FlareTexture back = FlareTexture::HardGlow;
    ASSERT_TRUE(FlareTextureFromName(kind.name, &back));
    EXPECT_EQ(back, kind.texture);
  }
  EXPECT_STREQ(FlareTextureNameList(),
               "hardglow, bigglow, halo, streaks, aperture or starburst");
}

// A lens read before the first window, or before anything drew its
// pictures: only its inputs are kept, and nothing is computed.
TEST(FlareAperture, BeforeAnyTextureIsMadeOnlyTheInputsAreKept) {
  ResetStarburstState();
  Camera camera;
  SetFlareAperture(camera, {7, 0.25, 10.0}, 0.5);
  EXPECT_EQ(g_FlareAperture.blades, 7);
  EXPECT_EQ(g_FlareAperture.roundness, 0.25);
  EXPECT_EQ(g_FlareApertureOpening, 0.5);
  EXPECT_EQ(camera.m_ApertureTexture, 0u);
  EXPECT_EQ(camera.m_StarburstTexture, 0u);
  EXPECT_FALSE(StarburstComputed());
}

// Made from the inputs at that moment: a lens's stop taken before the first draw shows.
TEST(FlareAperture, ATextureMadeLaterTakesTheInputsKeptBefore) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  Camera camera;
  SetFlareAperture(camera, {5, 0.0, 0.0}, 0.5);
  MakeFlareTextureWhenMissing(camera, FlareTexture::Starburst);
  std::vector<uint8_t> expected(kStarburstSide * kStarburstSide * 3);
  ASSERT_TRUE(ComputeStarburst({5, 0.0, 0.0}, 0.5, expected.data()));
  EXPECT_TRUE(ReadTexture(camera.m_StarburstTexture).rgb == expected);
}

// Each is made once in a context; an art row is the scene set-up's, never made here.
TEST_F(GeneratedTextures, AreMadeOnceEachAndNeverForTheArt) {
  const GLTextureName aperture = m_Camera.m_ApertureTexture;
  const GLTextureName star = m_Camera.m_StarburstTexture;
  g_FlareAperture = {8, 0.0, 0.0};  // not taken up: the texture stays as it was made
  MakeFlareTextureWhenMissing(m_Camera, FlareTexture::Aperture);
  MakeFlareTextureWhenMissing(m_Camera, FlareTexture::Starburst);
  EXPECT_EQ(m_Camera.m_ApertureTexture, aperture);
  EXPECT_EQ(m_Camera.m_StarburstTexture, star);
  MakeFlareTextureWhenMissing(m_Camera, FlareTexture::Halo);
  EXPECT_EQ(m_Camera.m_HaloTexture, 0u);

  ForgetGeneratedFlareTextures(m_Camera);  // as a new context does
  EXPECT_EQ(m_Camera.m_ApertureTexture, 0u);
  EXPECT_EQ(m_Camera.m_StarburstTexture, 0u);
  MakeFlareTextureWhenMissing(m_Camera, FlareTexture::Starburst);
  EXPECT_NE(m_Camera.m_StarburstTexture, 0u);
  EXPECT_EQ(m_Camera.m_ApertureTexture, 0u);
}

TEST_F(GeneratedTextures, AreMadeInTheCamerasNamesAtTheirSizes) {
  const TextureImage aperture = ReadTexture(m_Camera.m_ApertureTexture);
  const TextureImage star = ReadTexture(m_Camera.m_StarburstTexture);
  EXPECT_EQ(aperture.width, 128);
  EXPECT_EQ(star.width, kStarburstSide);
  EXPECT_NE(m_Camera.m_ApertureTexture, m_Camera.m_StarburstTexture);
  for (GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, filter, &value);  // the star's, bound last
    EXPECT_EQ(value, GL_LINEAR);
  }
  // White in the middle, black at the corner.
  const size_t middle = (64 * 128 + 64) * 3;
  EXPECT_EQ(aperture.rgb[middle], 255);
  EXPECT_EQ(aperture.rgb[0], 0);
}

// A pentagon is not its own point reflection: turned half a turn, its corner
// points down and its flat edge up, pixel for pixel the upright one mirrored
// through the centre.
TEST_F(GeneratedTextures, TheTurnedApertureIsThePentagonTurnedHalfATurn) {
  const BackBuffer upright = Drawn(FlareDrawOperation(FlareTexture::Aperture, false));
  const BackBuffer turned = Drawn(FlareDrawOperation(FlareTexture::Aperture, true));
  const double side = 600 * (4.0 / 10.0) / (2 * std::tan(22.5 * M_PI / 180));  // the sprite, px
  const int reach = static_cast<int>(0.9 * (side / 2) * (62.0 / 64.0));  // within the corner radius
  EXPECT_GT(upright.at(400, 300 + reach)[0], 200);  // the corner above
  EXPECT_LT(upright.at(400, 300 - reach)[0], 20);   // past the flat edge below
  EXPECT_LT(turned.at(400, 300 + reach)[0], 20);
  EXPECT_GT(turned.at(400, 300 - reach)[0], 200);
  int differing = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      differing += std::abs(turned.at(x, y)[0] - upright.at(799 - x, 599 - y)[0]) > 8;
    }
  }
  EXPECT_EQ(differing, 0);
}

// Only what a context has made is remade: a starburst nothing drew stays unmade.
TEST_F(GeneratedTextures, ANewApertureRemakesOnlyWhatWasMade) {
  ForgetGeneratedFlareTextures(m_Camera);
  MakeFlareTextureWhenMissing(m_Camera, FlareTexture::Aperture);
  const TextureImage pentagon = ReadTexture(m_Camera.m_ApertureTexture);
  ResetStarburstState();
  SetFlareAperture(m_Camera, {8, 0.0, 0.0}, 0.5);
  EXPECT_EQ(m_Camera.m_StarburstTexture, 0u);
  EXPECT_FALSE(StarburstComputed());
  EXPECT_FALSE(ReadTexture(m_Camera.m_ApertureTexture) == pentagon);
}

TEST_F(GeneratedTextures, ANewApertureRemakesWhatDependsOnIt) {
  const TextureImage pentagon = ReadTexture(m_Camera.m_ApertureTexture);
  const TextureImage wideStar = ReadTexture(m_Camera.m_StarburstTexture);

  SetFlareAperture(m_Camera, {5, 0.0, 0.0}, 0.5);  // stopped down: only the star changes
  EXPECT_TRUE(ReadTexture(m_Camera.m_ApertureTexture) == pentagon);
  const TextureImage stoppedStar = ReadTexture(m_Camera.m_StarburstTexture);
  EXPECT_FALSE(stoppedStar == wideStar);
  std::vector<uint8_t> expected(kStarburstSide * kStarburstSide * 3);
  ASSERT_TRUE(ComputeStarburst({5, 0.0, 0.0}, 0.5, expected.data()));
  EXPECT_TRUE(stoppedStar.rgb == expected);

  SetFlareAperture(m_Camera, {8, 0.0, 0.0}, 0.5);
  EXPECT_FALSE(ReadTexture(m_Camera.m_ApertureTexture) == pentagon);
  EXPECT_FALSE(ReadTexture(m_Camera.m_StarburstTexture) == stoppedStar);
  EXPECT_EQ(g_FlareAperture.blades, 8);
  EXPECT_EQ(g_FlareApertureOpening, 0.5);
}

}  // namespace
