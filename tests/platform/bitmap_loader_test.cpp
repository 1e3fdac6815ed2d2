// Bitmap files of every kind arrive as 24-bit bottom-up BGR with padded rows;
// bad files fail cleanly, before any large allocation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/bitmap_pixels.h"
#include "tests/support/scratch.h"
#include "driver/bmp_writer/bmp_writer.h"

namespace {

class BitmapFile {
 public:
  explicit BitmapFile(const std::string& bytes) : m_Path(m_Folder.file("picture.bmp")) {
    std::ofstream(m_Path, std::ios::binary) << bytes;
  }
  const char* path() const { return m_Path.c_str(); }

 private:
  ScratchFolder m_Folder{"glarescope-bmp"};
  std::string m_Path;
};

// Red grows to the right, green downwards from the top, blue is fixed.
uint32_t Gradient(int x, int y) {
  return (static_cast<uint32_t>(x * 40) << 16) | (static_cast<uint32_t>(y * 40) << 8) | 0x80;
}

// The loaded pixel of picture pixel (x, y), y from the top, as 0xRRGGBB.
uint32_t LoadedPixel(const Bitmap& bitmap, int x, int y) {
  return BitmapRgb(bitmap, x, bitmap.height - 1 - y);
}

struct KindCase {
  const char* name;
  BmpLayout layout;
  int tolerance;  // per channel: 16-bit files keep 5 bits of each
};

const KindCase kKinds[] = {
    {"24-bit bottom-up, 5 wide (padded rows)", {5, 3, 24, false}, 0},
    {"24-bit top-down", {4, 3, 24, true}, 0},
    {"32-bit", {3, 2, 32, false}, 0},
    {"16-bit 5/5/5", {3, 2, 16, false}, 7},
};

TEST(PlatformLoadBitmap, ConvertsEveryKindToBottomUpBgr) {
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    BitmapFile file(EncodeBmp(kind.layout, Gradient));
    Bitmap bitmap;
    ASSERT_TRUE(PlatformLoadBitmap(file.path(), &bitmap));
    EXPECT_EQ(bitmap.width, kind.layout.width);
    EXPECT_EQ(bitmap.height, kind.layout.height);
    EXPECT_EQ(bitmap.pixels.size(),
              PaddedRowSize(kind.layout.width) * static_cast<size_t>(kind.layout.height));
    for (int y = 0; y < kind.layout.height; ++y) {
      for (int x = 0; x < kind.layout.width; ++x) {
        const uint32_t loaded = LoadedPixel(bitmap, x, y);
        for (int shift : {0, 8, 16}) {
          const int got = static_cast<int>((loaded >> shift) & 0xFF);
          const int want = static_cast<int>((Gradient(x, y) >> shift) & 0xFF);
          EXPECT_NEAR(got, want, kind.tolerance) << x << "," << y << " channel " << shift;
        }
      }
    }
  }
}

TEST(PlatformLoadBitmap, PaletteBitmapTakesItsPaletteColours) {
  BitmapFile file(EncodeBmp({4, 2, 8, false}, [](int x, int y) { return uint32_t(x * 50 + y); }));
  Bitmap bitmap;
  ASSERT_TRUE(PlatformLoadBitmap(file.path(), &bitmap));
  EXPECT_EQ(LoadedPixel(bitmap, 3, 1), 151u * 0x010101u);
  EXPECT_EQ(LoadedPixel(bitmap, 0, 0), 0u);
}

std::string ValidFile() { return EncodeBmp({8, 8, 24, false}, Gradient); }

std::string WithHeaderField(std::string bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// An 8-bit run-length file (palette: 256 greys) of the given run data.
std::string Rle8File(int width, int height, const std::vector<uint8_t>& runs) {
  std::string file = EncodeBmp({1, 1, 8, false}, [](int, int) { return 0u; });
  file.resize(14 + 40 + 256 * 4);
  file.append(runs.begin(), runs.end());
  file = WithHeaderField(file, 18, static_cast<uint32_t>(width));
  file = WithHeaderField(file, 22, static_cast<uint32_t>(height));
  file = WithHeaderField(file, 2, static_cast<uint32_t>(file.size()));
  file = WithHeaderField(file, 30, 1);  // RLE8
  return WithHeaderField(file, 34, static_cast<uint32_t>(runs.size()));
}

TEST(PlatformLoadBitmap, LoadsRunLengthDataAsDenseAsItGets) {
  // Four runs of 255 pixels and the end of the bitmap: 1020 pixels from 10 bytes.
  BitmapFile file(Rle8File(1020, 1, {255, 10, 255, 20, 255, 30, 255, 40, 0, 1}));
  Bitmap bitmap;
  ASSERT_TRUE(PlatformLoadBitmap(file.path(), &bitmap));
  EXPECT_EQ(LoadedPixel(bitmap, 0, 0), 10u * 0x010101u);
  EXPECT_EQ(LoadedPixel(bitmap, 510, 0), 30u * 0x010101u);
  EXPECT_EQ(LoadedPixel(bitmap, 1019, 0), 40u * 0x010101u);
}

struct BadCase {
  const char* name;
  std::string bytes;
};

TEST(PlatformLoadBitmap, RejectsBadFiles) {
  const BadCase cases[] = {
      {"empty", ""},
      {"not a bitmap", "GIF89a this is not a bitmap at all, not even close......"},
      {"header only", ValidFile().substr(0, 54)},
      {"truncated pixels", ValidFile().substr(0, ValidFile().size() - 10)},
      {"truncated header", ValidFile().substr(0, 20)},
      {"width beyond 16384", WithHeaderField(ValidFile(), 18, 16385)},
      {"claims far more pixels than the file holds", WithHeaderField(WithHeaderField(ValidFile(), 18, 16384), 22, 16384)},
      {"zero width", WithHeaderField(ValidFile(), 18, 0)},
      // SDL reads these as plain rows, so they hold noise or promise a huge surface.
      {"JPEG compression", WithHeaderField(ValidFile(), 30, 4)},
      {"alpha bit-field compression", WithHeaderField(ValidFile(), 30, 6)},
      // Two bytes that SDL would expand to a 16384 x 16384 picture.
      {"RLE8 data far too short for its sides", Rle8File(16384, 16384, {0, 1})},
      {"RLE8 sides one pixel beyond what its bytes can hold", Rle8File(1276, 1, {255, 1, 255, 1, 255, 1, 255, 1, 0, 1})},
      // 24 bits per pixel (the field at 28), then RLE8 again over the field's high half.
      {"RLE8 without a palette", WithHeaderField(WithHeaderField(Rle8File(2, 1, {2, 1, 0, 1}), 28, 24), 30, 1)},
  };
  for (const BadCase& bad : cases) {
    SCOPED_TRACE(bad.name);
    BitmapFile file(bad.bytes);
    Bitmap bitmap;
    EXPECT_FALSE(PlatformLoadBitmap(file.path(), &bitmap));
  }
}

TEST(PlatformLoadBitmap, RejectsMissingFilesAndDirectories) {
  Bitmap bitmap;
  EXPECT_FALSE(PlatformLoadBitmap("/nonexistent/Art/Font.bmp", &bitmap));
  EXPECT_FALSE(PlatformLoadBitmap("/tmp", &bitmap));
  EXPECT_FALSE(PlatformLoadBitmap(nullptr, &bitmap));
}

}  // namespace
