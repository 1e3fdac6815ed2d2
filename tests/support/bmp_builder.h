// Test support: bitmap files built in memory, of the kinds the loader meets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct BmpLayout {
  int width = 2;
  int height = 2;
  int bitsPerPixel = 24;  // 8 (grey palette), 16 (5/5/5), 24 or 32
  bool topDown = false;
};

// The colour of picture pixel (x, y), y counted from the TOP of the picture.
using PixelColour = std::function<uint32_t(int x, int y)>;  // 0xRRGGBB

// A complete BMP file. For 8 bits the palette is 256 greys and the pixel's
// blue byte picks the entry; for 16 bits each channel keeps its top 5 bits.
std::string BuildBmp(const BmpLayout& layout, const PixelColour& colour);
