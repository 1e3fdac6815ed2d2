/*
 * Supplies the font sheet as a texture and turns what GL drew back into glyph squares and sheet
 * cells. CaptureGlyphs gathers feedback polygons into squares by their bounding rectangles, and
 * CellOf works out the cell from the texture coordinates at a square's corners. Positions and
 * texture coordinates are compared within 0.001, because they come back rounded.
 */
#include "tests/text/font_test_support.h"

#include <GL/gl.h>

#include <cmath>

#include "scene/scene.h"

namespace {

constexpr int kSheetSide = 256;
constexpr int kCellSide = 16;

// 16 x 16 cells; each but the two spaces (glyphs 0 and 128) holds a white
// block over texels 2..7 across and 3..12 up from the cell's bottom.
Bitmap SyntheticSheet() {
  Bitmap sheet;
  sheet.width = kSheetSide;
  sheet.height = kSheetSide;
  sheet.pixels.assign(kSheetSide * kSheetSide * 3, 0);
  for (int y = 0; y < kSheetSide; ++y) {      // bottom-up rows
    for (int x = 0; x < kSheetSide; ++x) {
      // Rows run bottom-up but glyphs count from the top: x = 20, y = 95 gives (15 - 5) * 16 + 1 =
      // 161.
      const int glyph = (15 - y / kCellSide) * 16 + x / kCellSide;
      const int u = x % kCellSide;
      const int v = y % kCellSide;
      const bool lit = glyph != 0 && glyph != 128 && u >= 2 && u <= 7 && v >= 3 && v <= 12;
      for (int c = 0; c < 3; ++c) {
        sheet.pixels[(y * kSheetSide + x) * 3 + c] = lit ? 255 : 0;
      }
    }
  }
  return sheet;
}

bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }


void AddCorner(CapturedGlyph& glyph, const FeedbackVertex& v) {
  for (const FeedbackVertex& c : glyph.corners) {
    // Only the position decides, so two triangles of one square, with six vertices, leave four
    // corners.
    if (Near(c.x, v.x) && Near(c.y, v.y)) {
      return;
    }
  }
  glyph.corners.push_back(v);
}

void AddPolygon(std::vector<CapturedGlyph>& glyphs, const std::vector<FeedbackVertex>& polygon) {
  CapturedGlyph box{polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y, {}};
  for (const FeedbackVertex& v : polygon) {
    box.left = std::fmin(box.left, v.x);
    box.right = std::fmax(box.right, v.x);
    box.bottom = std::fmin(box.bottom, v.y);
    box.top = std::fmax(box.top, v.y);
  }
  // Either triangle of a split square has the square's full rectangle, so both land in one entry.
  // A square drawn twice in the same place also counts once.
  for (CapturedGlyph& glyph : glyphs) {
    if (Near(glyph.left, box.left) && Near(glyph.right, box.right) &&
        Near(glyph.bottom, box.bottom) && Near(glyph.top, box.top)) {
      for (const FeedbackVertex& v : polygon) {
        AddCorner(glyph, v);
      }
      return;
    }
  }
  for (const FeedbackVertex& v : polygon) {
    AddCorner(box, v);
  }
  glyphs.push_back(box);
}

}  // namespace

uint32_t LoadFontTexture(Bitmap* image) {
  uint32_t texture = 0;
  // If either load fails, the synthetic sheet replaces the pixels and a new texture is made from
  // it, so the two still agree.
  if (PlatformLoadBitmap("Art/Font.bmp", image) && LoadBitmapTexture("Art/Font.bmp", texture)) {
    return texture;
  }
  *image = SyntheticSheet();
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A row is 256 * 3 = 768 bytes, a multiple of 4, so the tightly packed pixels need no padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, image->width, image->height, 0, GL_BGR, GL_UNSIGNED_BYTE,
               image->pixels.data());
  return texture;
}

std::vector<CapturedGlyph> CaptureGlyphs(const std::function<void()>& draw) {
  std::vector<CapturedGlyph> glyphs;
  for (const std::vector<FeedbackVertex>& polygon : CaptureFeedback(draw).polygons) {
    AddPolygon(glyphs, polygon);
  }
  return glyphs;
}

GlyphCell CellOf(const CapturedGlyph& glyph) {
  if (glyph.corners.size() != 4) {
    return {-1, -1};
  }
  float s0 = 0, t0 = 0;
  for (const FeedbackVertex& c : glyph.corners) {
    if (Near(c.x, glyph.left) && Near(c.y, glyph.bottom)) {
      s0 = c.s;
      t0 = c.t;
    }
  }
  const float cell = 1.0f / 16.0f;
  // Each corner must lie exactly one sixteenth from the lower left one in s and t, or match it, so
  // a stretched, flipped or partial cell is refused.
  for (const FeedbackVertex& c : glyph.corners) {
    const float s = Near(c.x, glyph.left) ? s0 : s0 + cell;
    const float t = Near(c.y, glyph.bottom) ? t0 : t0 + cell;
    if (!Near(c.s, s) || !Near(c.t, t)) {
      return {-1, -1};
    }
  }
  const int column = static_cast<int>(std::lround(s0 * 16.0f));
  // t grows upwards and t0 is the cell's lower edge: t0 = 0.8125 gives 0.1875 * 16 = 3, less 1 is
  // row 2.
  const int row = static_cast<int>(std::lround((1.0f - t0) * 16.0f)) - 1;
  return {column, row};
}
