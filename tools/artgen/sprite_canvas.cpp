/*
 * Turns a shader function into a picture and supplies the smooth ramps that shape its light.
 * RenderSprite visits each pixel, SamplePixel averages the shader over it, and ToByte clips only
 * that mean, so samples brighter than 1 keep their full weight.
 */
#include "sprite_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kSamplesPerSide = 4;

std::uint8_t ToByte(double level) {
  // Rounds to nearest: 0.5 gives 127.5, stored as 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(level, 0.0, 1.0) * 255.0));
}

// Mean colour over the pixel whose top-left corner is column px, row py.
Colour SamplePixel(int size, int px, int py, const SpriteShader& shader) {
  Colour sum;
  for (int sy = 0; sy < kSamplesPerSide; ++sy) {
    for (int sx = 0; sx < kSamplesPerSide; ++sx) {
      // Samples sit at sub-cell centres, 0.125, 0.375, 0.625 and 0.875 of a pixel.
      const double u = (px + (sx + 0.5) / kSamplesPerSide) / size;
      const double v = (py + (sy + 0.5) / kSamplesPerSide) / size;
      // Rows count downwards but sprite y points up, hence the flip: v = 0 gives y = 1.
      const Colour c = shader(2.0 * u - 1.0, 1.0 - 2.0 * v);
      sum.red += c.red;
      sum.green += c.green;
      sum.blue += c.blue;
    }
  }
  const double count = kSamplesPerSide * kSamplesPerSide;
  return Colour{sum.red / count, sum.green / count, sum.blue / count};
}

}  // namespace

Picture RenderSprite(int size, const SpriteShader& shader) {
  Picture picture = MakeBlackPicture(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Colour c = SamplePixel(size, x, y, shader);
      SetRgb(picture, x, y, ToByte(c.red), ToByte(c.green), ToByte(c.blue));
    }
  }
  return picture;
}

double SmoothStep(double edge0, double edge1, double value) {
  // The edges must differ, since their distance is the divisor. Edges 0.2 and 0.6 with value 0.3
  // give t = 0.25 and a result of 0.15625.
  const double t = std::clamp((value - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

double FadeOut(double radius, double start, double end) {
  return 1.0 - SmoothStep(start, end, radius);
}

Colour Grey(double level) { return Colour{level, level, level}; }
