// Uncompressed BMP files from a picture given pixel by pixel: what the art
// generator writes and what the tests feed the bitmap reader.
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

// The bytes of a complete file: a 14-byte file header, a 40-byte
// BITMAPINFOHEADER (72 dots per inch), for 8 bits a palette of 256 greys, then
// the rows (the bottom row first unless topDown), each padded to a multiple of
// 4 bytes. For 8 bits the pixel's blue byte picks the palette entry; for 16
// bits each channel keeps its top 5 bits; 24 and 32 bits hold blue, green, red.
std::string EncodeBmp(const BmpLayout& layout, const PixelColour& colour);
