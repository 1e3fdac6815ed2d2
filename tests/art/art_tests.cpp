// Art/ holds exactly what glarescope_artgen writes, in the form the texture
// loader takes (24-bit, uncompressed, bottom-up, power-of-two sides), with
// sprites that fade to black before their border and a font whose glyphs sit
// in the cells the text overlay draws from.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

const fs::path kArtDir = fs::path(GLARESCOPE_SOURCE_DIR) / "Art";

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>());
}

// Runs the generator with the given argument text; returns its exit status.
int RunArtgen(const std::string& arguments) {
  const std::string command =
      std::string("\"") + GLARESCOPE_ARTGEN + "\" " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A BMP file's header fields and pixels, read the way the loader reads them.
class BitmapFile {
 public:
  explicit BitmapFile(const fs::path& path) : m_Bytes(ReadBytes(path)) {}

  std::size_t Size() const { return m_Bytes.size(); }
  // True when the headers are there and the file is long enough for its pixels.
  bool IsReadable() const {
    return m_Bytes.size() >= 54 && m_Bytes[0] == 'B' && m_Bytes[1] == 'M' && Width() > 0 &&
           Height() > 0 &&
           m_Bytes.size() >= Field(10, 4) + RowBytes() * static_cast<std::size_t>(Height());
  }
  std::uint32_t Field(std::size_t at, int bytes) const {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = (value << 8) | m_Bytes[at + static_cast<std::size_t>(i)];
    return value;
  }
  int Width() const { return static_cast<std::int32_t>(Field(18, 4)); }
  int Height() const { return static_cast<std::int32_t>(Field(22, 4)); }
  std::size_t RowBytes() const { return PaddedRowSize(Width()); }

  // The brightest channel of pixel (x, y), y counted from the top of the picture.
  int Level(int x, int y) const {
    const std::size_t row = static_cast<std::size_t>(Height() - 1 - y);
    const std::size_t at = Field(10, 4) + row * RowBytes() + static_cast<std::size_t>(x) * 3;
    return std::max({m_Bytes[at], m_Bytes[at + 1], m_Bytes[at + 2]});
  }

 private:
  std::vector<std::uint8_t> m_Bytes;
};

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

struct ArtFile {
  const char* name;
  int side;
};

const ArtFile kArtFiles[] = {
    {"Font.bmp", 256},  {"HardGlow2.bmp", 128}, {"BigGlow3.bmp", 256},
    {"Halo3.bmp", 128}, {"Streaks4.bmp", 256}, {"Icon16.bmp", 16},
    {"Icon32.bmp", 32}, {"Icon64.bmp", 64},   {"Icon128.bmp", 128},
};

void PrintTo(const ArtFile& file, std::ostream* out) { *out << file.name; }

// "Font", "HardGlow2", ...: the file's name without its extension.
std::string ArtFileTestName(const testing::TestParamInfo<ArtFile>& param) {
  return fs::path(param.param.name).stem().string();
}

// ---- Regeneration --------------------------------------------------------

class ArtRegeneration : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Folder = new ScratchFolder("glarescope-art");
    s_OutDir = s_Folder->path();
    s_Status = RunArtgen("\"" + s_OutDir.string() + "\"");
  }
  static void TearDownTestSuite() {
    delete s_Folder;
    s_Folder = nullptr;
  }

  static ScratchFolder* s_Folder;
  static fs::path s_OutDir;
  static int s_Status;
};
ScratchFolder* ArtRegeneration::s_Folder = nullptr;
fs::path ArtRegeneration::s_OutDir;
int ArtRegeneration::s_Status = -1;

TEST_F(ArtRegeneration, WritesTheCommittedFilesByteForByte) {
  ASSERT_EQ(s_Status, 0);
  for (const ArtFile& file : kArtFiles) {
    const std::vector<std::uint8_t> made = ReadBytes(s_OutDir / file.name);
    const std::vector<std::uint8_t> committed = ReadBytes(kArtDir / file.name);
    EXPECT_FALSE(committed.empty()) << file.name << " is missing from Art/";
    EXPECT_TRUE(made == committed) << file.name << " differs from a fresh run of the generator";
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(s_OutDir), fs::directory_iterator()),
            static_cast<long>(std::size(kArtFiles)));
}

TEST(ArtgenCommandLine, FailsWithoutAUsableOutputDirectory) {
  EXPECT_NE(RunArtgen(""), 0);
  const fs::path plainFile = kArtDir / "Font.bmp";
  EXPECT_NE(RunArtgen("\"" + (plainFile / "sub").string() + "\""), 0);
}

// ---- File form -----------------------------------------------------------

class ArtFileForm : public testing::TestWithParam<ArtFile> {};

TEST_P(ArtFileForm, IsAnUncompressed24BitBottomUpBitmapWithPowerOfTwoSides) {
  const BitmapFile bitmap(kArtDir / GetParam().name);
  ASSERT_TRUE(bitmap.IsReadable());
  EXPECT_EQ(bitmap.Field(2, 4), bitmap.Size());  // file size field
  EXPECT_EQ(bitmap.Field(10, 4), 54u);           // pixels follow the two headers
  EXPECT_EQ(bitmap.Field(14, 4), 40u);           // BITMAPINFOHEADER
  EXPECT_EQ(bitmap.Width(), GetParam().side);
  EXPECT_EQ(bitmap.Height(), GetParam().side);  // positive: bottom-up
  EXPECT_TRUE(IsPowerOfTwo(bitmap.Width()) && IsPowerOfTwo(bitmap.Height()));
  EXPECT_EQ(bitmap.Field(26, 2), 1u);   // planes
  EXPECT_EQ(bitmap.Field(28, 2), 24u);  // bits per pixel
  EXPECT_EQ(bitmap.Field(30, 4), 0u);   // BI_RGB
  EXPECT_EQ(bitmap.Size(), 54 + bitmap.RowBytes() * static_cast<std::size_t>(bitmap.Height()));
}

INSTANTIATE_TEST_SUITE_P(AllFiles, ArtFileForm, testing::ValuesIn(kArtFiles), ArtFileTestName);

// ---- Sprites -------------------------------------------------------------

class FlareSprite : public testing::TestWithParam<ArtFile> {};

// Drawn additively, any light left near the border would show the square.
TEST_P(FlareSprite, IsBlackAlongABandInsideItsBorderAndBrightInside) {
  const BitmapFile sprite(kArtDir / GetParam().name);
  ASSERT_TRUE(sprite.IsReadable());
  ASSERT_EQ(sprite.Width(), sprite.Height());
  const int side = sprite.Width();
  const int band = side / 32;
  int brightest = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool inBand = x < band || y < band || x >= side - band || y >= side - band;
      if (inBand) {
        ASSERT_EQ(sprite.Level(x, y), 0) << "at " << x << ", " << y;
      }
      brightest = std::max(brightest, sprite.Level(x, y));
    }
  }
  EXPECT_GE(brightest, 200);
}

INSTANTIATE_TEST_SUITE_P(AllSprites, FlareSprite,
                         testing::Values(kArtFiles[1], kArtFiles[2], kArtFiles[3], kArtFiles[4]),
                         ArtFileTestName);

// ---- Font ----------------------------------------------------------------

constexpr int kCell = 16;
constexpr int kAdvance = 10;

// The ink of one 16 x 16 cell of the font sheet.
class FontCell {
 public:
  FontCell(const BitmapFile& font, int glyph)
      : m_Font(font), m_Left((glyph % 16) * kCell), m_Top((glyph / 16) * kCell) {}

  int Level(int column, int row) const { return m_Font.Level(m_Left + column, m_Top + row); }

  // Total ink over columns [left, right) and rows [top, bottom) of the cell.
  long Ink(int left = 0, int right = kCell, int top = 0, int bottom = kCell) const {
    long sum = 0;
    for (int row = top; row < bottom; ++row)
      for (int column = left; column < right; ++column) sum += Level(column, row);
    return sum;
  }

  int LowestInkedRow() const {
    for (int row = kCell - 1; row >= 0; --row)
      if (Ink(0, kCell, row, row + 1) > 0) return row;
    return -1;
  }

 private:
  const BitmapFile& m_Font;
  int m_Left;
  int m_Top;
};

class FontSheet : public testing::Test {
 protected:
  FontSheet() : m_Font(kArtDir / "Font.bmp") {}

  void SetUp() override {
    ASSERT_TRUE(m_Font.IsReadable());
    ASSERT_EQ(m_Font.Width(), 16 * kCell);
    ASSERT_EQ(m_Font.Height(), 16 * kCell);
  }

  // The glyph that a printable code selects in set 0 or set 1.
  FontCell Glyph(int set, int code) const { return FontCell(m_Font, code - 32 + 128 * set); }

  BitmapFile m_Font;
};

TEST_F(FontSheet, KeepsAllInkWithinTheAdvanceOfEachCell) {
  for (int glyph = 0; glyph < 256; ++glyph) {
    EXPECT_EQ(FontCell(m_Font, glyph).Ink(kAdvance, kCell), 0) << "glyph " << glyph;
  }
}

TEST_F(FontSheet, HasInkForEveryPrintableCodeInBothSetsAndNowhereElse) {
  for (int set = 0; set < 2; ++set) {
    EXPECT_EQ(Glyph(set, ' ').Ink(), 0) << "set " << set;
    for (int code = 33; code < 127; ++code) {
      EXPECT_GT(Glyph(set, code).Ink(), 0) << "set " << set << " code " << code;
    }
  }
  // Cell rows 6-7 and 14-15 lie outside both sets.
  for (int glyph = 96; glyph < 128; ++glyph) {
    EXPECT_EQ(FontCell(m_Font, glyph).Ink(), 0) << "glyph " << glyph;
    EXPECT_EQ(FontCell(m_Font, glyph + 128).Ink(), 0) << "glyph " << glyph + 128;
  }
}

TEST_F(FontSheet, HoldsCapitalAInRowTwoColumnOneAndBoldAInRowTenColumnOne) {
  const FontCell regularA(m_Font, 2 * 16 + 1);
  const FontCell boldA(m_Font, 10 * 16 + 1);
  EXPECT_GT(regularA.Ink(), 0);
  EXPECT_GT(boldA.Ink(), regularA.Ink());
  EXPECT_EQ(boldA.LowestInkedRow(), regularA.LowestInkedRow());
}

// Where a glyph's ink must lie in its cell: columns [left, right), rows
// [top, bottom) from the cell's top. A glyph drawn into the wrong cell, or
// shifted within it, leaves ink outside.
struct InkRegion {
  char code;
  int left, right, top, bottom;
};

TEST_F(FontSheet, PlacesEachGlyphInItsOwnCellAtItsHeight) {
  const InkRegion regions[] = {
      {'_', 0, kAdvance, 12, kCell},                                // under the baseline
      {'\'', 0, kAdvance, 0, 8},                                    // upper half
      {'^', 0, kAdvance, 0, 8},      {'.', 0, kAdvance, 8, kCell},  // lower half
      {'-', 0, kAdvance, 4, 12},                                    // middle
      {'!', 2, 8, 0, kCell},  // a narrow stroke in the middle of the advance
      {'|', 2, 8, 0, kCell},
  };
  for (int set = 0; set < 2; ++set) {
    for (const InkRegion& r : regions) {
      const FontCell glyph = Glyph(set, r.code);
      EXPECT_EQ(glyph.Ink(), glyph.Ink(r.left, r.right, r.top, r.bottom))
          << "set " << set << " '" << r.code << "' has ink outside its region";
    }
  }
}

TEST_F(FontSheet, SetOneIsABolderFaceOnTheSameBaseline) {
  for (char code : {'A', 'H', 'M', 'Z', 'a', 'g', 'x', '0', '7'}) {
    EXPECT_GT(Glyph(1, code).Ink(), Glyph(0, code).Ink()) << code;
    EXPECT_EQ(Glyph(1, code).LowestInkedRow(), Glyph(0, code).LowestInkedRow()) << code;
  }
  for (int set = 0; set < 2; ++set) {
    for (char descender : {'g', 'p', 'y'}) {
      EXPECT_GT(Glyph(set, descender).LowestInkedRow(), Glyph(set, 'x').LowestInkedRow())
          << "set " << set << " '" << descender << "' does not reach below the baseline";
    }
  }
}

}  // namespace
