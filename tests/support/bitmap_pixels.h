// Test support: one pixel of a loaded bitmap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// Pixel x of stored row `row` (row 0 is the bottom of the picture) as 0xRRGGBB.
inline uint32_t BitmapRgb(const Bitmap& bitmap, int x, int row) {
  const uint8_t* bgr = &bitmap.pixels[static_cast<size_t>(row) * PaddedRowSize(bitmap.width) +
                                      static_cast<size_t>(x) * 3];
  return (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | bgr[0];
}
