// Printed text in the picture: the font image's white where the glyphs are,
// the background untouched where the image is black, and no other display
// list ever drawn from text.
#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/bitmap_pixels.h"
#include "tests/support/gl_readback.h"
#include "tests/text/font_fixture.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kBackground[3] = {0.2f, 0.4f, 0.6f};

void ClearToBackground() {
  glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

int Background(int channel) { return static_cast<int>(std::lround(kBackground[channel] * 255)); }

// The texel of the sheet, x from the left and y from the bottom, as RGB.
void Texel(const Bitmap& sheet, int x, int y, unsigned char rgb[3]) {
  const uint32_t texel = BitmapRgb(sheet, x, y);
  rgb[0] = static_cast<unsigned char>(texel >> 16);
  rgb[1] = static_cast<unsigned char>(texel >> 8);
  rgb[2] = static_cast<unsigned char>(texel);
}

class PrintedLine : public FontOnGl {
 protected:
  // 5 pixels per texel: the pixel centres below are texel centres, where
  // linear filtering returns the texel itself.
  static constexpr int kScale = 5;
  static constexpr int kLeft = 20;
  static constexpr int kBottom = 100;

  // The pixel at the centre of texel (u, v) of the line's common texel grid
  // (the pitch is 10 texels), u counted from the first glyph's left edge and
  // v from the line's bottom.
  static int PixelX(int u) { return kLeft + kScale * u + kScale / 2; }
  static int PixelY(int v) { return kBottom + kScale * v + kScale / 2; }
};

// Each glyph of a line blends its texel c over what is there as c * c plus
// the background times (1 - c): c = 0 leaves the background, c = 1 is white.
TEST_F(PrintedLine, ShowsTheFontImageOverAnUntouchedBackground) {
  const std::string text = "Glare 1.5";
  const int set = 1;
  m_Font.BuildFont(static_cast<float>(kScale));
  ClearToBackground();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  m_Font.Print(kLeft, kBottom, set, "%s", text.c_str());
  const BackBuffer picture = ReadBackBuffer(kWidth, kHeight);

  int whiteChecks = 0;
  int blackChecks = 0;
  const int glyphCount = static_cast<int>(text.size());
  for (int v = -4; v < 20; ++v) {
    for (int u = -4; u < 10 * glyphCount + 10; ++u) {
      float expected[3] = {kBackground[0], kBackground[1], kBackground[2]};
      bool covered = false;
      for (int i = 0; i < glyphCount; ++i) {
        const int cellU = u - 10 * i;  // the pitch is 10 texels
        if (cellU < 0 || cellU >= 16 || v < 0 || v >= 16) {
          continue;
        }
        covered = true;
        const int glyph = static_cast<unsigned char>(text[i]) + 96;
        const int sheetX = 16 * (glyph % 16) + cellU;
        const int sheetY = m_Image.height - 16 * (glyph / 16 + 1) + v;
        unsigned char texel[3];
        Texel(m_Image, sheetX, sheetY, texel);
        for (int ch = 0; ch < 3; ++ch) {
          const float c = texel[ch] / 255.0f;
          expected[ch] = c * c + expected[ch] * (1.0f - c);
        }
      }
      const uint8_t* actual = picture.at(PixelX(u), PixelY(v));
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(actual[ch], expected[ch] * 255.0f, 3.0f)
            << "texel (" << u << ", " << v << ") channel " << ch;
      }
      const bool white = expected[0] > 0.99f && expected[1] > 0.99f && expected[2] > 0.99f;
      whiteChecks += covered && white;
      blackChecks += covered && std::fabs(expected[0] - kBackground[0]) < 1e-6f;
    }
  }
  EXPECT_GT(whiteChecks, 40);
  EXPECT_GT(blackChecks, 1000);
  // Beyond the line nothing is drawn at all.
  for (int y = 0; y < kHeight; y += 7) {
    const uint8_t* p = picture.at(kLeft + kScale * (10 * glyphCount + 6) + 1, y);
    EXPECT_EQ(p[0], Background(0));
    EXPECT_EQ(p[2], Background(2));
  }
}

// Other display lists of the context, such as the cylinder's, must never be
// drawn from text: lists that paint the whole screen red surround the font.
class TrappedLists : public FontOnGl {
 protected:
  static constexpr GLuint kTrapCount = 288;  // every name that a text byte can reach below

  void CompileTrap(GLuint name) {
    glNewList(name, GL_COMPILE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2f(-5000.0f, -5000.0f);
    glVertex2f(5000.0f, -5000.0f);
    glVertex2f(5000.0f, 5000.0f);
    glVertex2f(-5000.0f, 5000.0f);
    glEnd();
    glEndList();
  }

  void CompileTraps(GLuint first, GLuint count) {
    for (GLuint name = first; name < first + count; ++name) {
      CompileTrap(name);
    }
  }

  int RedPixels() {
    const BackBuffer picture = ReadBackBuffer(kWidth, kHeight);
    int red = 0;
    for (int y = 0; y < kHeight; y += 3) {
      for (int x = 0; x < kWidth; x += 3) {
        red += picture.at(x, y)[0] > 200 && picture.at(x, y)[1] < 50;
      }
    }
    return red;
  }

  // True when printing drew nothing red and no glyph either.
  bool PrintsNothing(int set, const std::string& text) {
    ClearToBackground();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_Font.Print(100, 100, set, "%s", text.c_str());
    const BackBuffer picture = ReadBackBuffer(kWidth, kHeight);
    for (int y = 0; y < kHeight; y += 2) {
      for (int x = 0; x < kWidth; x += 2) {
        if (picture.at(x, y)[0] != Background(0) || picture.at(x, y)[1] != Background(1)) {
          return false;
        }
      }
    }
    return true;
  }
};

struct TrapCase {
  const char* name;
  int set;
  std::string text;
};

const TrapCase kTrapCases[] = {
    {"set 0, bytes 128 and above", 0, "\x80\xC1\xFF"},
    {"set 0, control codes", 0, "\x01\x0A\x1F"},
    {"set 1, bytes 128 to 159", 1, "\x80\x90\x9F"},
    {"set -1, printable text", -1, "Glare \x7F"},
    {"set -2, printable text", -2, "Glare"},
    {"set INT_MIN, printable text", INT_MIN, "Glare"},
};

TEST_F(TrappedLists, NoTextByteCallsAListBelowTheFont) {
  const GLuint reserved = glGenLists(300);
  m_Font.BuildFont(1.0f);
  const GLuint base = m_Font.GetListBase();
  ASSERT_NE(reserved, 0u);
  ASSERT_GE(base, kTrapCount + 1);
  CompileTraps(base - kTrapCount, kTrapCount);
  ClearToBackground();
  glCallList(base - 1);
  ASSERT_GT(RedPixels(), 1000) << "the trap lists do not paint";

  for (const TrapCase& c : kTrapCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(PrintsNothing(c.set, c.text));
  }
}

// An unbuilt font owns no lists, so its text calls none, whatever exists.
TEST_F(TrappedLists, AFontWithoutListsCallsNone) {
  CompileTraps(1, 300);
  ASSERT_EQ(m_Font.GetListBase(), 0u);
  EXPECT_TRUE(PrintsNothing(0, "Glare"));
  EXPECT_TRUE(PrintsNothing(1, "Glare\x01\xA0"));
}

}  // namespace
