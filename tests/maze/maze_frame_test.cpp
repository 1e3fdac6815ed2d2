// The maze inside whole frames of the program: the textures of the flare
// sprites and the font keep their pictures, the mode switch hides the maze
// while its texture is still refreshed, and every context gets a maze texture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "driver/driver.h"
#include "maze/maze.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/bitmap_pixels.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/maze_support.h"
#include "text/bitmap_font.h"

namespace {

// What a texture loaded from this bitmap file must read back as.
TextureImage PictureOfFile(const char* path) {
  Bitmap bitmap;
  EXPECT_TRUE(PlatformLoadBitmap(path, &bitmap)) << path;
  TextureImage picture{bitmap.width, bitmap.height, {}};
  for (int row = 0; row < bitmap.height; ++row) {
    for (int x = 0; x < bitmap.width; ++x) {
      const uint32_t rgb = BitmapRgb(bitmap, x, row);
      for (int shift : {16, 8, 0}) {
        picture.rgb.push_back(static_cast<uint8_t>(rgb >> shift));
      }
    }
  }
  return picture;
}

struct ArtTexture {
  const char* path;
  uint32_t (*name)();
};

const ArtTexture kArtTextures[] = {
    {"Art/Font.bmp", [] { return g_Font.GetTexture(); }},
    {"Art/HardGlow2.bmp", [] { return FlareTextureGlName(FlareTexture::HardGlow); }},
    {"Art/BigGlow3.bmp", [] { return FlareTextureGlName(FlareTexture::BigGlow); }},
    {"Art/Halo3.bmp", [] { return FlareTextureGlName(FlareTexture::Halo); }},
    {"Art/Streaks4.bmp", [] { return FlareTextureGlName(FlareTexture::Streaks); }},
};

void ExpectArtTexturesIntact() {
  for (const ArtTexture& art : kArtTextures) {
    EXPECT_TRUE(ReadTexture(art.name()) == PictureOfFile(art.path)) << art.path;
  }
}

bool IsBlack(const Rgb& pixel) { return pixel.r + pixel.g + pixel.b == 0; }

// Near the top-left corner of the flat view, far from the flare and the
// cylinder in the middle of the window.
Rgb FlatViewCorner() { return ReadPixel(5, 594); }

class MazeFrameTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenWindow(true)); }
  void TearDown() override {
    ShutdownMazeView();
    DestroyMainWindow();
  }

  bool OpenWindow(bool mazeMode) {
    g_MazeMode = mazeMode ? 1 : 0;
    return OpenProgramWindow();
  }

  MazeSeam m_Seam;  // stands in for the five-second pause; reset last
  BoxRecorder m_Boxes;
};

TEST_F(MazeFrameTest, FlareAndFontTexturesKeepTheirPicturesThroughSetUpAndFrames) {
  ExpectArtTexturesIntact();
  g_ShowInfo = true;  // the overlay leaves the font's texture bound
  DrawFrames(3);
  ExpectArtTexturesIntact();
  g_ShowInfo = false;  // the flare leaves the hard glow bound
  DrawFrames(2);
  ExpectArtTexturesIntact();
  EXPECT_TRUE(m_Boxes.boxes().empty());
}

TEST_F(MazeFrameTest, WithTheModeOffNoMazeIsDrawnButItsTextureIsRefreshed) {
  FillMazeImage(255);
  DrawFrames(1);
  EXPECT_FALSE(IsBlack(FlatViewCorner()));

  g_MazeMode = 0;
  FillMazeImage(0);
  MarkMazeCell(3, 0);
  DrawFrames(1);
  EXPECT_TRUE(IsBlack(FlatViewCorner()));
  EXPECT_TRUE(MazeTextureImage() == CopyMazeImage());
}

// Not the square one of the maze's last quarter, which would stretch the
// flare 4:3.
TEST_F(MazeFrameTest, TheFlareSceneIsDrawnInItsOwnPerspective) {
  DrawFrames(1);
  ExpectFlarePerspective();
}

TEST_F(MazeFrameTest, AContextMadeWithTheModeOffStillGetsItsOwnMazeTexture) {
  DrawFrames(2);
  DestroyMainWindow();  // as the windowed/fullscreen switch does

  // The image and the quadric live on from the first context.
  ASSERT_TRUE(OpenWindow(false));
  g_ShowInfo = true;
  DrawFrames(2);
  ExpectArtTexturesIntact();

  // Key 5 turns the mode on in this context: the quarters appear.
  g_Keys['5'] = true;
  DrawFrames(1);
  g_Keys['5'] = false;
  DrawFrames(1);
  ASSERT_EQ(g_MazeMode, 1);
  FillMazeImage(255);
  DrawFrames(1);
  EXPECT_FALSE(IsBlack(FlatViewCorner()));
  ExpectArtTexturesIntact();
}

}  // namespace
