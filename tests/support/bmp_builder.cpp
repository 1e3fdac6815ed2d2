/*
 * Assembles an uncompressed BMP as one string: a 14-byte file header, a 40-byte info header, a
 * grey palette for 8 bits, then the rows. BuildBmp works out the sizes first, because the headers
 * state them ahead of the data. Everything after the "BM" mark and before the row padding goes
 * through PutLe, low byte first whatever the host's byte order, so the sequence of calls is the
 * file's layout.
 */
#include "tests/support/bmp_builder.h"

namespace {

void PutLe(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

void PutPixel(std::string* row, int bitsPerPixel, uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (bitsPerPixel) {
    case 8: PutLe(row, b, 1); break;
    // Drops the low three bits of each channel: 0xFF8000 gives 31, 16 and 0, packed as 0x7E00.
    case 16: PutLe(row, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3), 2); break;
    // Low byte first puts the bytes in the order blue, green, red that BMP rows use.
    case 24: PutLe(row, rgb, 3); break;
    default: PutLe(row, rgb, 4); break;
  }
}

}  // namespace

std::string BuildBmp(const BmpLayout& layout, const PixelColour& colour) {
  // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes.
  const int rowBytes = (layout.width * layout.bitsPerPixel + 31) / 32 * 4;
  const int paletteBytes = layout.bitsPerPixel == 8 ? 256 * 4 : 0;
  // Where the pixels start: 54, or 54 + 1024 = 1078 with the palette.
  const int offset = 14 + 40 + paletteBytes;
  std::string file = "BM";
  PutLe(&file, static_cast<uint32_t>(offset + rowBytes * layout.height), 4);
  PutLe(&file, 0, 4);
  PutLe(&file, static_cast<uint32_t>(offset), 4);
  PutLe(&file, 40, 4);
  PutLe(&file, static_cast<uint32_t>(layout.width), 4);
  // A negative height marks rows stored top first; the cast keeps its two's complement bits, so -2
  // is written as 0xFFFFFFFE.
  PutLe(&file, static_cast<uint32_t>(layout.topDown ? -layout.height : layout.height), 4);
  PutLe(&file, 1, 2);
  PutLe(&file, static_cast<uint32_t>(layout.bitsPerPixel), 2);
  PutLe(&file, 0, 4);  // uncompressed
  PutLe(&file, static_cast<uint32_t>(rowBytes * layout.height), 4);
  PutLe(&file, 2835, 4);
  PutLe(&file, 2835, 4);
  PutLe(&file, paletteBytes ? 256 : 0, 4);
  PutLe(&file, 0, 4);
  for (int i = 0; i < paletteBytes / 4; ++i) {
    PutLe(&file, static_cast<uint32_t>(i * 0x010101), 4);
  }
  for (int stored = 0; stored < layout.height; ++stored) {
    // Bottom-up files store the last picture row first: with a height of 3, stored row 0 is y = 2.
    const int y = layout.topDown ? stored : layout.height - 1 - stored;
    std::string row;
    for (int x = 0; x < layout.width; ++x) {
      PutPixel(&row, layout.bitsPerPixel, colour(x, y));
    }
    row.resize(static_cast<size_t>(rowBytes), '\0');
    file += row;
  }
  return file;
}
