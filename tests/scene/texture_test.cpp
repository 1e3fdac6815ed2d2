// Bitmap files become upright GL textures; a failed load still leaves a name.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "scene/scene.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch.h"
#include "driver/bmp_writer/bmp_writer.h"

namespace {

// The window is a member, so it is opened while gtest constructs the fixture, before SetUp, and
// stays open until the fixture is destroyed after TearDown.
class TextureTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no GL call is made without a window.
  void SetUp() override { ASSERT_TRUE(m_Window.ok()); }

  // Writes the bitmap to a file and loads it.
  bool Load(const BmpLayout& layout, const PixelColour& colour, uint32_t* texture) {
    // The folder lasts only until this function returns, so the file has to be written and loaded
    // within this scope.
    ScratchFolder folder("glarescope-texture");
    const std::string path = folder.file("picture.bmp");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path, std::ios::binary) << EncodeBmp(layout, colour);
    return LoadBitmapTexture(path.c_str(), *texture);
  }

  TestGlWindow m_Window;
};

// Top row red, green; bottom row blue, white.
uint32_t Corners(int x, int y) {
  // Indexed row first: Corners(0, 1) is colours[1][0], the blue pixel at the lower left.
  const uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
  return colours[y][x];
}

TEST_F(TextureTest, PictureStaysUprightWithItsLowerLeftAtTheOrigin) {
  uint32_t texture = 0;
  ASSERT_TRUE(Load({2, 2, 24, false}, Corners, &texture));
  // The binding has to be read before ReadTexture, which binds the texture itself and would hide a
  // loader that left it unbound.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), texture);
  const TextureImage image = ReadTexture(texture);
  // The row at t = 0 comes first and is the picture's bottom one: blue, white, then red, green.
  const std::vector<uint8_t> expected = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.rgb, expected);
  GLint minFilter = 0, magFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_LINEAR);
}

TEST_F(TextureTest, RowsPaddedToFourBytesAreReadCorrectly) {
  // Red follows x and green follows y, so a shifted column or row shows up; the constant blue of 7
  // exposes swapped channels. The largest values, 4 * 50 = 200 and 2 * 90 = 180, still fit in a
  // byte.
  const auto colour = [](int x, int y) { return static_cast<uint32_t>((x * 50) << 16 | (y * 90) << 8 | 7); };
  uint32_t texture = 0;
  ASSERT_TRUE(Load({5, 3, 24, false}, colour, &texture));  // 15-byte rows padded to 16
  const TextureImage image = ReadTexture(texture);
  ASSERT_EQ(image.width, 5);
  ASSERT_EQ(image.height, 3);
  for (int t = 0; t < 3; ++t) {
    for (int x = 0; x < 5; ++x) {
      // t counts from the bottom and the colour's y from the top, so t = 0 is compared with y = 2.
      const uint32_t want = colour(x, 2 - t);
      // The read-back has no row padding: pixel x = 2 of row t = 1 starts at byte (5 + 2) * 3 =
      // 21.
      const uint8_t* got = &image.rgb[static_cast<size_t>((t * 5 + x) * 3)];
      EXPECT_EQ(got[0], want >> 16 & 0xFF);
      EXPECT_EQ(got[1], want >> 8 & 0xFF);
      EXPECT_EQ(got[2], want & 0xFF);
    }
  }
}

TEST_F(TextureTest, MissingFileFailsButLeavesAFreshName) {
  uint32_t first = 0;
  uint32_t second = 0;
  EXPECT_FALSE(LoadBitmapTexture("Art/NoSuchFile.bmp", first));
  // The first name is not deleted before this call, so a second failed load has to come up with a
  // different one.
  EXPECT_FALSE(LoadBitmapTexture("Art/NoSuchFile.bmp", second));
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
}

}  // namespace
