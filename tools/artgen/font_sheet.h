#pragma once

#include <string>

#include "picture.h"

// Side of the font sheet in pixels, and of one of its 16 x 16 glyph cells.
constexpr int kFontSheetSize = 256;
constexpr int kGlyphCellSize = 16;
// The program draws glyphs on this pitch, so ink stays in the cell's left
// kGlyphAdvance columns.
constexpr int kGlyphAdvance = 10;

// Renders the 256 x 256 font sheet: white antialiased glyphs on black, glyph i
// in cell column i % 16 and cell row i / 16 counted from the top. Glyphs 0-95
// hold codes 32-127 in the regular face, glyphs 128-223 the same codes in the
// bold face; space and DEL stay blank, every other cell stays black. Returns
// false and sets error when a face cannot be loaded or lacks a glyph.
bool RenderFontSheet(const std::string& regularFontPath, const std::string& boldFontPath,
                     Picture& sheet, std::string& error);
