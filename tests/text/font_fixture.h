// A font on a real GL whose virtual screen matches the 800 x 600 window, so
// that font units are pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/gl_window.h"
#include "tests/text/font_test_support.h"
#include "text/bitmap_font.h"

class FontOnGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    const uint32_t texture = LoadFontTexture(&m_Image);
    ASSERT_NE(texture, 0u) << "Art/Font.bmp";
    m_Font.SetFontTexture(texture);
    m_Font.SetScreenSize(800, 600);
  }

  // The glyph squares that printing `text` as it stands draws.
  std::vector<CapturedGlyph> Printed(int x, int y, int set, const std::string& text) {
    return CaptureGlyphs([&] { m_Font.Print(x, y, set, "%s", text.c_str()); });
  }

  TestGlWindow m_Window;  // first made, last gone: the font dies in its context
  BitmapFont m_Font;
  Bitmap m_Image;
};
