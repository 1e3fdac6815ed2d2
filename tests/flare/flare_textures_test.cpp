// The generated flare textures on a real GL: made when first needed, the
// aperture drawn upright and turned, and remade when the aperture changes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "flare/sprites.h"
#include "optics/starburst.h"
#include "platform/platform.h"
#include "state/state.h"
#include "tests/flare/flare_gl.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/starburst_probe.h"

namespace {

GLTextureName Name(FlareTexture texture) { return FlareTextureGlName(texture); }

class GeneratedTextures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    g_FlareAperture = {5, 0.0, 0.0};
    g_FlareApertureOpening = 1.0;
    MakeFlareTextureWhenMissing(FlareTexture::Aperture);
    MakeFlareTextureWhenMissing(FlareTexture::Starburst);
  }

  // The sprite face-on in the middle of a black frame, its picture unblended.
  BackBuffer Drawn(bool halfTurn) {
    UseWindowProjection();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    DrawFlareSprite(m_Camera, FlareTexture::Aperture, 1, 1, 1, 1, P(0, 0, -10), 2.0f, halfTurn);
    glDisable(GL_TEXTURE_2D);
    DumpBackBuffer(halfTurn ? "aperture_turned" : "aperture_upright");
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
  SetFlareAperture({7, 0.25, 10.0}, 0.5);
  EXPECT_EQ(g_FlareAperture.blades, 7);
  EXPECT_EQ(g_FlareAperture.roundness, 0.25);
  EXPECT_EQ(g_FlareApertureOpening, 0.5);
  EXPECT_EQ(Name(FlareTexture::Aperture), 0u);
  EXPECT_EQ(Name(FlareTexture::Starburst), 0u);
  EXPECT_FALSE(StarburstComputed());
}

// Made from the inputs at that moment: a lens's stop taken before the first draw shows.
TEST(FlareAperture, ATextureMadeLaterTakesTheInputsKeptBefore) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  SetFlareAperture({5, 0.0, 0.0}, 0.5);
  MakeFlareTextureWhenMissing(FlareTexture::Starburst);
  std::vector<uint8_t> expected(kStarburstSide * kStarburstSide * 3);
  ASSERT_TRUE(ComputeStarburst({5, 0.0, 0.0}, 0.5, expected.data()));
  EXPECT_TRUE(ReadTexture(Name(FlareTexture::Starburst)).rgb == expected);
}

// Each is made once in a context; an art row is the scene set-up's, never made here.
TEST_F(GeneratedTextures, AreMadeOnceEachAndNeverForTheArt) {
  const GLTextureName aperture = Name(FlareTexture::Aperture);
  const GLTextureName star = Name(FlareTexture::Starburst);
  g_FlareAperture = {8, 0.0, 0.0};  // not taken up: the texture stays as it was made
  MakeFlareTextureWhenMissing(FlareTexture::Aperture);
  MakeFlareTextureWhenMissing(FlareTexture::Starburst);
  EXPECT_EQ(Name(FlareTexture::Aperture), aperture);
  EXPECT_EQ(Name(FlareTexture::Starburst), star);
  MakeFlareTextureWhenMissing(FlareTexture::Halo);
  EXPECT_EQ(Name(FlareTexture::Halo), 0u);

  ForgetGeneratedFlareTextures();  // as a new context does
  EXPECT_EQ(Name(FlareTexture::Aperture), 0u);
  EXPECT_EQ(Name(FlareTexture::Starburst), 0u);
  MakeFlareTextureWhenMissing(FlareTexture::Starburst);
  EXPECT_NE(Name(FlareTexture::Starburst), 0u);
  EXPECT_EQ(Name(FlareTexture::Aperture), 0u);
}

TEST_F(GeneratedTextures, AreMadeInTheTablesNamesAtTheirSizes) {
  const TextureImage aperture = ReadTexture(Name(FlareTexture::Aperture));
  const TextureImage star = ReadTexture(Name(FlareTexture::Starburst));
  EXPECT_EQ(aperture.width, 128);
  EXPECT_EQ(star.width, kStarburstSide);
  EXPECT_NE(Name(FlareTexture::Aperture), Name(FlareTexture::Starburst));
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
  const BackBuffer upright = Drawn(false);
  const BackBuffer turned = Drawn(true);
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
  ForgetGeneratedFlareTextures();
  MakeFlareTextureWhenMissing(FlareTexture::Aperture);
  const TextureImage pentagon = ReadTexture(Name(FlareTexture::Aperture));
  ResetStarburstState();
  SetFlareAperture({8, 0.0, 0.0}, 0.5);
  EXPECT_EQ(Name(FlareTexture::Starburst), 0u);
  EXPECT_FALSE(StarburstComputed());
  EXPECT_FALSE(ReadTexture(Name(FlareTexture::Aperture)) == pentagon);
}

TEST_F(GeneratedTextures, ANewApertureRemakesWhatDependsOnIt) {
  const TextureImage pentagon = ReadTexture(Name(FlareTexture::Aperture));
  const TextureImage wideStar = ReadTexture(Name(FlareTexture::Starburst));

  SetFlareAperture({5, 0.0, 0.0}, 0.5);  // stopped down: only the star changes
  EXPECT_TRUE(ReadTexture(Name(FlareTexture::Aperture)) == pentagon);
  const TextureImage stoppedStar = ReadTexture(Name(FlareTexture::Starburst));
  EXPECT_FALSE(stoppedStar == wideStar);
  std::vector<uint8_t> expected(kStarburstSide * kStarburstSide * 3);
  ASSERT_TRUE(ComputeStarburst({5, 0.0, 0.0}, 0.5, expected.data()));
  EXPECT_TRUE(stoppedStar.rgb == expected);

  SetFlareAperture({8, 0.0, 0.0}, 0.5);
  EXPECT_FALSE(ReadTexture(Name(FlareTexture::Aperture)) == pentagon);
  EXPECT_FALSE(ReadTexture(Name(FlareTexture::Starburst)) == stoppedStar);
  EXPECT_EQ(g_FlareAperture.blades, 8);
  EXPECT_EQ(g_FlareApertureOpening, 0.5);
}

}  // namespace

namespace {

// The table owns its textures: deleting them deletes exactly the names it
// holds, and without a current context deletes nothing (the context took them).
class TextureDeletion : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    glGenTextures(5, m_Names);
    for (GLuint name : m_Names) {
      glBindTexture(GL_TEXTURE_2D, name);  // a name becomes a texture when bound
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int i = 0; i < 4; ++i) {
      g_FlareTextureNames[i] = m_Names[i];
    }
  }

  TestGlWindow m_Window;
  GLuint m_Names[5] = {};
};

TEST_F(TextureDeletion, DeletesExactlyTheNamesTheTableHolds) {
  DeleteFlareTextures();
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(glIsTexture(m_Names[i])) << "texture " << i;
  }
  EXPECT_TRUE(glIsTexture(m_Names[4]));
  for (GLTextureName name : g_FlareTextureNames) {
    EXPECT_EQ(name, 0u);
  }
  DeleteFlareTextures();  // no names left: nothing more
  EXPECT_TRUE(glIsTexture(m_Names[4]));
}

TEST_F(TextureDeletion, WithoutACurrentContextNothingIsDeletedAndTheNamesAreForgotten) {
  ASSERT_TRUE(PlatformReleaseCurrent());
  ASSERT_FALSE(PlatformHasCurrentContext());
  DeleteFlareTextures();
  ASSERT_TRUE(PlatformMakeCurrent(g_hDC, g_hRC));
  for (GLuint name : m_Names) {
    EXPECT_TRUE(glIsTexture(name));
  }
  EXPECT_EQ(g_FlareTextureNames[0], 0u);
}

}  // namespace
