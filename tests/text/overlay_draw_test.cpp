// The overlay drawn on a real GL through the program's font: white rows in
// the left column at their heights, nothing elsewhere, the scene's state kept.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "camera/camera.h"
#include "flare/soft_occlusion.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/text/font_test_support.h"
#include "text/bitmap_font.h"
#include "text/overlay.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kPixelsPerUnit = 800.0f / 1024.0f;  // the font's 1024 x 768 screen

class OverlayOnGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    Bitmap image;
    const uint32_t texture = LoadFontTexture(&image);
    ASSERT_NE(texture, 0u) << "Art/Font.bmp";
    g_Font.SetFontTexture(texture);
    g_Font.SetScreenSize(1024, 768);  // as the scene set-up does
    g_Font.BuildFont(1.0f);
    ScriptedPlatform().milliseconds = [] { return 0u; };
  }

  // Pixels of the band from font unit `bottom` to `top` with white text.
  int WhitePixels(const BackBuffer& picture, float bottom, float top, int left = 0,
                  int right = kWidth) {
    int white = 0;
    for (int y = static_cast<int>(bottom * kPixelsPerUnit);
         y < static_cast<int>(top * kPixelsPerUnit); ++y) {
      for (int x = left; x < right; ++x) {
        const uint8_t* p = picture.at(x, y);
        white += p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
    }
    return white;
  }

  TestGlWindow m_Window;
};

const int kRowHeights[] = {720, 700, 680, 660, 640, 620, 580, 560, 540, 520, 500, 460,
                           440, 420, 400, 380, 320, 300, 280, 260, 240, 220, 200, 160};

TEST_F(OverlayOnGl, PrintsTwentyFourWhiteRowsInTheLeftColumn) {
  UseWindowProjection();
  glTranslatef(0.0f, 0.0f, -5.0f);
  std::array<GLfloat, 16> projection{}, modelview{};
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
  glClearColor(0.0f, 0.0f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1.0f, 0.0f, 0.0f);  // the overlay sets its own white

  DrawInfoOverlay();

  const BackBuffer picture = ReadBackBuffer(kWidth, kHeight);
  for (const int y : kRowHeights) {
    SCOPED_TRACE(y);
    EXPECT_GT(WhitePixels(picture, static_cast<float>(y), static_cast<float>(y + 16), 0, 60), 10);
  }
  // Gaps of the table, the space above it and the right of the window stay clear.
  EXPECT_EQ(WhitePixels(picture, 338.0f, 378.0f), 0);
  EXPECT_EQ(WhitePixels(picture, 178.0f, 198.0f), 0);
  EXPECT_EQ(WhitePixels(picture, 740.0f, 768.0f), 0);
  EXPECT_EQ(WhitePixels(picture, 0.0f, 768.0f, 520, kWidth), 0);
  EXPECT_EQ(WhitePixels(picture, 0.0f, 768.0f, 0, 7), 0);  // x = 10 units is 7.8 pixels

  GLfloat after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  EXPECT_TRUE(std::equal(after, after + 16, projection.begin()));
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  EXPECT_TRUE(std::equal(after, after + 16, modelview.begin()));
  EXPECT_EQ(g_FpsFrameCount, 1);
}

// With soft occlusion on, its line follows one row below the frame rate, in
// the same white and column; with it off that row stays clear.
TEST_F(OverlayOnGl, SoftOcclusionAddsOneRowUnderTheFrameRate) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    g_SoftOcclusion = on;
    g_FlareFade = FlareFade{true, 0.5f, 0.25f, 0};
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawInfoOverlay();
    const BackBuffer picture = ReadBackBuffer(kWidth, kHeight);
    EXPECT_GT(WhitePixels(picture, 160.0f, 176.0f, 0, 60), 10);  // the frame rate either way
    const int row = WhitePixels(picture, 140.0f, 156.0f, 0, 60);
    EXPECT_EQ(row > 10, on);
    EXPECT_EQ(WhitePixels(picture, 0.0f, 138.0f), 0);
    EXPECT_EQ(WhitePixels(picture, 0.0f, 768.0f, 0, 7), 0);
  }
}

// Over a white scene (the brightest ghosts) a status row still reads: its
// box leaves a fifth of the scene between the glyphs, from the margin before
// the row's first character to the margin after its 63rd; the rows above it,
// and the scene right of the box, are left as they were.
TEST_F(OverlayOnGl, StatusRowsReadOverAWhiteSceneOnTheirDarkBox) {
  g_SoftOcclusion = true;
  g_FlareFade = FlareFade{true, 0.5f, 0.25f, 0};
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawInfoOverlay();
  const BackBuffer picture = ReadBackBuffer(kWidth, kHeight);
  // A row's 63 characters, 10 units apart from x = 10.
  const int rowEnd = static_cast<int>((10.0f + 63 * 10.0f) * kPixelsPerUnit);
  int dark = 0, light = 0, other = 0;
  const int bottom = static_cast<int>(139.0f * kPixelsPerUnit);
  const int top = static_cast<int>(157.0f * kPixelsPerUnit);
  for (int y = bottom; y < top; ++y) {
    for (int x = 8; x < rowEnd; ++x) {
      const uint8_t* p = picture.at(x, y);
      const int level = std::max({p[0], p[1], p[2]});
      dark += level <= 52;  // a fifth of white, and black text texels over it
      light += level > 200;
      other += level > 52 && level <= 200;
    }
  }
  EXPECT_GT(dark, 2 * (light + other)) << light << " white, " << other << " between";
  EXPECT_GT(light, 100);
  EXPECT_EQ(WhitePixels(picture, 139.0f, 157.0f, rowEnd + 3, kWidth),
            (top - bottom) * (kWidth - rowEnd - 3));
  // The frame rate's row and the table above keep the scene around their glyphs.
  const int above =
      static_cast<int>(740.0f * kPixelsPerUnit) - static_cast<int>(160.0f * kPixelsPerUnit);
  EXPECT_EQ(WhitePixels(picture, 160.0f, 740.0f, 0, 7), above * 7);
  g_SoftOcclusion = false;
}

}  // namespace
