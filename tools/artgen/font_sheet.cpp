#include "font_sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

constexpr int kFirstInkedCode = 33;  // space (32) stays blank
constexpr int kLastInkedCode = 126;  // DEL (127) stays blank
constexpr int kFirstCode = 32;
constexpr int kBoldGlyphOffset = 128;
constexpr int kLargestPixelSize = 16;
constexpr int kSmallestPixelSize = 8;

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// Where glyphs sit in their cell: one pixel size, pen origin and baseline for
// both faces, so the two sets line up.
struct CellLayout {
  int pixelSize = 0;
  int originColumn = 0;  // pen position from the cell's left edge
  int baselineRow = 0;   // first row below the baseline, from the cell's top
};

// The ink box of glyphs relative to the pen: columns [left, right), rows
// from `top` above the baseline down to `below` rows under it.
struct InkBox {
  int left = 0;
  int right = 0;
  int top = 0;
  int below = 0;
};

FaceHandle OpenFace(FT_Library library, const std::string& path, std::string& error) {
  FT_Face face = nullptr;
  if (!std::filesystem::exists(path) || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    error = "cannot open font " + path + " (it comes with the Debian package fonts-dejavu-core)";
    return FaceHandle();
  }
  return FaceHandle(face);
}

bool LoadGlyph(FT_Face face, int code, std::string& error) {
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0 ||
      face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    error = std::string("cannot render code ") + std::to_string(code) + " of " + face->family_name +
            " " + face->style_name;
    return false;
  }
  return true;
}

void GrowInkBox(InkBox& box, const FT_GlyphSlot glyph, bool first) {
  const int left = glyph->bitmap_left;
  const int right = left + static_cast<int>(glyph->bitmap.width);
  const int top = glyph->bitmap_top;
  const int below = static_cast<int>(glyph->bitmap.rows) - top;
  box.left = first ? left : std::min(box.left, left);
  box.right = first ? right : std::max(box.right, right);
  box.top = first ? top : std::max(box.top, top);
  box.below = first ? below : std::max(box.below, below);
}

// The union of the ink boxes of every inked code in both faces at one size.
bool MeasureInk(FT_Face regular, FT_Face bold, int pixelSize, InkBox& box, std::string& error) {
  bool first = true;
  for (FT_Face face : {regular, bold}) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    for (int code = kFirstInkedCode; code <= kLastInkedCode; ++code) {
      if (!LoadGlyph(face, code, error)) {
        return false;
      }
      GrowInkBox(box, face->glyph, first);
      first = false;
    }
  }
  return true;
}

// Picks the largest pixel size whose ink fits the advance and the cell
// height, and centres that ink in the advance and the cell.
bool ChooseCellLayout(FT_Face regular, FT_Face bold, CellLayout& layout, std::string& error) {
  for (int size = kLargestPixelSize; size >= kSmallestPixelSize; --size) {
    InkBox box;
    if (!MeasureInk(regular, bold, size, box, error)) {
      return false;
    }
    const int inkWidth = box.right - box.left;
    const int inkHeight = box.top + box.below;
    if (inkWidth <= kGlyphAdvance && inkHeight <= kGlyphCellSize) {
      layout.pixelSize = size;
      layout.originColumn = (kGlyphAdvance - inkWidth) / 2 - box.left;
      layout.baselineRow = (kGlyphCellSize - inkHeight) / 2 + box.top;
      return true;
    }
  }
  error = "the fonts do not fit a 10 x 16 pixel glyph cell at any size";
  return false;
}

void CopyGlyph(const FT_Bitmap& bitmap, int cellLeft, int cellTop, int left, int top,
               Picture& sheet) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* coverage = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      SetGrey(sheet, cellLeft + left + static_cast<int>(column),
              cellTop + top + static_cast<int>(row), coverage[column]);
    }
  }
}

bool DrawCharacterSet(FT_Face face, int firstGlyph, const CellLayout& layout, Picture& sheet,
                      std::string& error) {
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(layout.pixelSize));
  for (int code = kFirstInkedCode; code <= kLastInkedCode; ++code) {
    if (!LoadGlyph(face, code, error)) {
      return false;
    }
    const int glyph = firstGlyph + code - kFirstCode;
    const int cellLeft = (glyph % 16) * kGlyphCellSize;
    const int cellTop = (glyph / 16) * kGlyphCellSize;
    const FT_GlyphSlot slot = face->glyph;
    CopyGlyph(slot->bitmap, cellLeft, cellTop, layout.originColumn + slot->bitmap_left,
              layout.baselineRow - slot->bitmap_top, sheet);
  }
  return true;
}

}  // namespace

bool RenderFontSheet(const std::string& regularFontPath, const std::string& boldFontPath,
                     Picture& sheet, std::string& error) {
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) {
    error = "cannot initialise FreeType";
    return false;
  }
  const LibraryHandle library(rawLibrary);
  const FaceHandle regular = OpenFace(library.get(), regularFontPath, error);
  const FaceHandle bold = regular ? OpenFace(library.get(), boldFontPath, error) : FaceHandle();
  CellLayout layout;
  if (!bold || !ChooseCellLayout(regular.get(), bold.get(), layout, error)) {
    return false;
  }
  sheet = MakeBlackPicture(kFontSheetSize, kFontSheetSize);
  return DrawCharacterSet(regular.get(), 0, layout, sheet, error) &&
         DrawCharacterSet(bold.get(), kBoldGlyphOffset, layout, sheet, error);
}
