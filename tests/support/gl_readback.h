// Test support: what GL holds, read back: pixels and depths of the back
// buffer, texture images and integers of state; and the depth buffer filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The RGB of one pixel of the back buffer (origin at the lower left).
struct Rgb {
  int r, g, b;
};
Rgb ReadPixel(int x, int y);
// The depth buffer's value at pixel (x, y), 0 (near) to 1 (far).
float ReadDepth(int x, int y);
// Clears the depth buffer (within the scissor box, when that test is on) to
// `depth`, then leaves the clear depth at 1.
void FillDepth(double depth);

// The back buffer's colours, 3 bytes (red, green, blue) a pixel, the bottom
// row first, no row padding.
struct BackBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  // The red, green and blue of pixel (x, y), origin at the lower left.
  const uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  }
};
// The lower-left width x height pixels of the back buffer.
BackBuffer ReadBackBuffer(int width = 800, int height = 600);

// A texture's level-0 image as RGB bytes, the row at t = 0 first, no padding.
struct TextureImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool operator==(const TextureImage& other) const {
    return width == other.width && height == other.height && rgb == other.rgb;
  }
};
// Binds the texture `name` and reads its image at the size it has now.
TextureImage ReadTexture(uint32_t name);

// One integer of GL state (glGetIntegerv), e.g. GlInteger(GL_MATRIX_MODE).
int GlInteger(unsigned name);
