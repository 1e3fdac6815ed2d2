/*
 * Builds an uncompressed BMP in memory as one string: headers first, with a grey palette for 8
 * bits, then the rows in stored order. Every number goes through PutLe, so the bytes come out the
 * same whatever the host's byte order. Header sizes and row lengths both rest on PaddedRowSize,
 * which keeps the declared pixel size equal to what is appended.
 */
#include "driver/bmp_writer/bmp_writer.h"

#include "platform/platform.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch
constexpr uint32_t kGreys = 256;

void PutLe(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

void PutPixel(std::string* row, int bitsPerPixel, uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (bitsPerPixel) {
    case 8: PutLe(row, b, 1); break;
    // 5/5/5 with red highest: 0xFF8040 gives 31, 16 and 8, packed as 0x7E08 and stored as 08 7E.
    case 16: PutLe(row, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3), 2); break;
    // Low byte first turns 0xRRGGBB into the blue, green, red order of the file.
    case 24: PutLe(row, rgb, 3); break;
    default: PutLe(row, rgb, 4); break;
  }
}

void PutHeaders(std::string* file, const BmpLayout& layout, uint32_t paletteColours) {
  const uint32_t pixelBytes = static_cast<uint32_t>(
      PaddedRowSize(layout.width, layout.bitsPerPixel) * static_cast<size_t>(layout.height));
  // The palette lies between headers and pixels: 54 without one, 14 + 40 + 256 * 4 = 1078 for 8
  // bits.
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + paletteColours * 4;
  const int32_t height = layout.topDown ? -layout.height : layout.height;
  file->append("BM");
  PutLe(file, offset + pixelBytes, 4);  // file size
  PutLe(file, 0, 4);                    // two reserved words
  PutLe(file, offset, 4);               // start of the pixels
  PutLe(file, kInfoHeaderSize, 4);
  PutLe(file, static_cast<uint32_t>(layout.width), 4);
  PutLe(file, static_cast<uint32_t>(height), 4);  // negative: top-down
  PutLe(file, 1, 2);                              // planes
  PutLe(file, static_cast<uint32_t>(layout.bitsPerPixel), 2);
  PutLe(file, 0, 4);  // BI_RGB, uncompressed
  PutLe(file, pixelBytes, 4);
  PutLe(file, kPixelsPerMetre, 4);
  PutLe(file, kPixelsPerMetre, 4);
  PutLe(file, paletteColours, 4);  // palette colours used
  PutLe(file, 0, 4);               // important colours
  for (uint32_t i = 0; i < paletteColours; ++i) {
    // Repeats i in blue, green and red and leaves the fourth byte 0, so entry 128 is 0x808080.
    PutLe(file, i * 0x010101u, 4);
  }
}

}  // namespace

std::string EncodeBmp(const BmpLayout& layout, const PixelColour& colour) {
  std::string file;
  PutHeaders(&file, layout, layout.bitsPerPixel == 8 ? kGreys : 0);
  const size_t rowBytes = PaddedRowSize(layout.width, layout.bitsPerPixel);
  for (int stored = 0; stored < layout.height; ++stored) {
    const int y = layout.topDown ? stored : layout.height - 1 - stored;
    std::string row;
    for (int x = 0; x < layout.width; ++x) {
      PutPixel(&row, layout.bitsPerPixel, colour(x, y));
    }
    // Zero bytes fill the row to its padded size: 3 pixels at 24 bits take 9 bytes and grow to 12.
    row.resize(rowBytes, '\0');
    file += row;
  }
  return file;
}
