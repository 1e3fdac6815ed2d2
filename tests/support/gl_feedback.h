// Test support: what a drawing call sends to the rasteriser, read back through
// GL's feedback mode, in window coordinates.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

struct FeedbackVertex {
  float x, y;       // window coordinates
  float s, t;       // texture coordinates
  float colour[4];  // red, green, blue, alpha
};

struct Feedback {
  std::vector<std::vector<FeedbackVertex>> polygons;
  int otherTokens = 0;  // points, lines, bitmaps, pixel operations, pass-throughs
};

// Runs `draw` in feedback mode with room for `capacity` floats.
Feedback CaptureFeedback(const std::function<void()>& draw, size_t capacity = 1 << 18);
