// Test support for the bitmap font: a font texture on the real GL, and the
// glyph squares that a drawing call produces, read back in feedback mode.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform.h"
#include "tests/support/gl_feedback.h"

// A font texture in the current context, loaded from Art/Font.bmp with the
// program's loader; `image` receives the pixels in the texture. Returns the
// texture name, or 0 when the file cannot be read.
uint32_t LoadFontTexture(Bitmap* image);

// One glyph square as drawn: its window rectangle and its distinct corners.
struct CapturedGlyph {
  float left, bottom, right, top;
  std::vector<FeedbackVertex> corners;
};

// Runs `draw` in feedback mode and returns the squares it drew, in drawing
// order. Every polygon with the same rectangle belongs to the same square.
std::vector<CapturedGlyph> CaptureGlyphs(const std::function<void()>& draw);

// The cell a glyph square shows, from its texture coordinates: column and row
// of the 16 x 16 grid (row 0 at the top of the image); -1 if not one cell.
struct GlyphCell {
  int column, row;
};
GlyphCell CellOf(const CapturedGlyph& glyph);
