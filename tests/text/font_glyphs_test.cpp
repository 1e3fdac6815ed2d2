// Which glyph each text byte draws, where, and with which cell of the image:
// the glyph squares are read back from GL's feedback mode.
#include <climits>
#include <string>
#include <vector>

#include "tests/text/font_fixture.h"

namespace {

constexpr float kUnit = 1e-3f;  // window coordinates come back with float rounding

struct GlyphCase {
  const char* name;
  int set;
  std::string text;  // one byte
  int column, row;   // the cell drawn, row 0 at the top of the image
};

const GlyphCase kGlyphCases[] = {
    {"set 0 space: the top-left cell", 0, " ", 0, 0},
    {"set 0 'A': row 2, column 1", 0, "A", 1, 2},
    {"set 0 '~'", 0, "~", 14, 5},
    {"set 1 space: row 8, column 0", 1, " ", 0, 8},
    {"set 1 'A'", 1, "A", 1, 10},
    {"set 1 control code 1: glyph 97", 1, "\x01", 1, 6},
    {"set 1 control code 31: glyph 127", 1, "\x1F", 15, 7},
    {"set 1 byte 160: the set 0 space", 1, "\xA0", 0, 0},
    {"set 1 byte 193: the set 0 'A'", 1, "\xC1", 1, 2},
    {"set 1 byte 255: glyph 95", 1, "\xFF", 15, 5},
    {"set 5 counts as set 1", 5, "A", 1, 10},
    {"set INT_MAX counts as set 1", INT_MAX, " ", 0, 8},
};

TEST_F(FontOnGl, EachByteDrawsOneSquareWithItsCell) {
  m_Font.BuildFont(1.0f);
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE(c.name);
    const std::vector<CapturedGlyph> glyphs = Printed(100, 200, c.set, c.text);
    ASSERT_EQ(glyphs.size(), 1u);
    const CapturedGlyph& g = glyphs[0];
    EXPECT_NEAR(g.left, 100.0f, kUnit);
    EXPECT_NEAR(g.bottom, 200.0f, kUnit);
    EXPECT_NEAR(g.right, 116.0f, kUnit);
    EXPECT_NEAR(g.top, 216.0f, kUnit);
    const GlyphCell cell = CellOf(g);
    EXPECT_EQ(cell.column, c.column);
    EXPECT_EQ(cell.row, c.row);
  }
}

// Bytes whose list, with the set chosen, would lie outside the font's 256.
const GlyphCase kNoGlyphCases[] = {
    {"set 0 byte 128", 0, "\x80", 0, 0},
    {"set 0 byte 255", 0, "\xFF", 0, 0},
    {"set 0 control code 1", 0, "\x01", 0, 0},
    {"set 0 control code 31", 0, "\x1F", 0, 0},
    {"set 1 byte 128", 1, "\x80", 0, 0},
    {"set 1 byte 159", 1, "\x9F", 0, 0},
    {"set -1 'A'", -1, "A", 0, 0},
    {"set -1 byte 127", -1, "\x7F", 0, 0},
    {"set INT_MIN 'A'", INT_MIN, "A", 0, 0},
};

TEST_F(FontOnGl, BytesOutsideTheFontsListsDrawNothing) {
  m_Font.BuildFont(1.0f);
  for (const GlyphCase& c : kNoGlyphCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Printed(100, 200, c.set, c.text).empty());
  }
}

TEST_F(FontOnGl, TheLineAdvancesTenUnitsPerGlyphTimesTheScale) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    m_Font.BuildFont(scale);
    const std::vector<CapturedGlyph> glyphs = Printed(30, 40, 0, "Gl a");
    ASSERT_EQ(glyphs.size(), 4u);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_NEAR(glyphs[i].left, 30.0f + 10.0f * scale * static_cast<float>(i), kUnit);
      EXPECT_NEAR(glyphs[i].right - glyphs[i].left, 16.0f * scale, kUnit);
      EXPECT_NEAR(glyphs[i].top - glyphs[i].bottom, 16.0f * scale, kUnit);
    }
    // The last square reaches 6 x scale beyond the pen's final position.
    EXPECT_NEAR(glyphs.back().right, 30.0f + 40.0f * scale + 6.0f * scale, kUnit);
  }
}

// A byte that selects no glyph is not drawn and does not move the pen.
TEST_F(FontOnGl, SkippedBytesLeaveThePenWhereItIs) {
  m_Font.BuildFont(1.0f);
  const std::vector<CapturedGlyph> glyphs = Printed(0, 0, 0, "A\x80\x01" "B");
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_NEAR(glyphs[0].left, 0.0f, kUnit);
  EXPECT_NEAR(glyphs[1].left, 10.0f, kUnit);
  EXPECT_EQ(CellOf(glyphs[1]).column, 2);  // 'B': glyph 34
  EXPECT_EQ(CellOf(glyphs[1]).row, 2);
}

TEST_F(FontOnGl, SetsAboveOneDrawExactlyWhatSetOneDraws) {
  m_Font.BuildFont(1.0f);
  const std::string text = "Az 09\x01\x1F\x80\x9F\xA0\xFF";
  const std::vector<CapturedGlyph> one = Printed(5, 5, 1, text);
  const std::vector<CapturedGlyph> five = Printed(5, 5, 5, text);
  ASSERT_EQ(one.size(), 9u);  // bytes 128 and 159 select no glyph
  ASSERT_EQ(five.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_NEAR(five[i].left, one[i].left, kUnit);
    EXPECT_EQ(CellOf(five[i]).column, CellOf(one[i]).column);
    EXPECT_EQ(CellOf(five[i]).row, CellOf(one[i]).row);
  }
}

TEST_F(FontOnGl, TextLongerThan255CharactersIsCut) {
  m_Font.BuildFont(0.25f);  // 255 glyphs fit across the window
  const std::string longText(300, 'x');
  const std::vector<CapturedGlyph> glyphs =
      CaptureGlyphs([&] { m_Font.Print(0, 0, 0, "%s%s", longText.c_str(), "tail"); });
  ASSERT_EQ(glyphs.size(), 255u);
  EXPECT_NEAR(glyphs.back().left, 254 * 2.5f, kUnit);
}

TEST_F(FontOnGl, FormatsTheTextLikePrintf) {
  m_Font.BuildFont(1.0f);
  const std::vector<CapturedGlyph> glyphs =
      CaptureGlyphs([&] { m_Font.Print(0, 0, 0, "%d%%%.1f", 7, 2.5); });
  const GlyphCell expected[] = {{7, 1}, {5, 0}, {2, 1}, {14, 0}, {5, 1}};  // "7%2.5"
  ASSERT_EQ(glyphs.size(), 5u);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(CellOf(glyphs[i]).column, expected[i].column);
    EXPECT_EQ(CellOf(glyphs[i]).row, expected[i].row);
  }
}

// Without a texture the names are reserved but the lists stay empty.
TEST(FontWithoutTexture, ReservesTheListsAndDrawsNothing) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  BitmapFont font;
  font.SetScreenSize(800, 600);
  font.BuildFont(1.0f);
  EXPECT_NE(font.GetListBase(), 0u);
  EXPECT_TRUE(CaptureGlyphs([&] { font.Print(0, 0, 1, "Glare"); }).empty());
}

}  // namespace
