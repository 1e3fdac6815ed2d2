// How much of the light the scene leaves visible: the soft-occlusion mode's
// measure, a square of depth samples around the light's image.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "camera/camera.h"
#include "camera/window_projection.h"
#include "state/state.h"

namespace {

constexpr int kSamples = kVisibilitySide * kVisibilitySide;

// The square's pixels along one axis that lie in [0, limit): the square starts
// half a side before the pixel the coordinate truncates to. False when none
// does, or when the coordinate is not finite.
bool ClipSquareSide(double window, int limit, int* first, int* count) {
  const double start = std::trunc(window) - kVisibilitySide / 2;
  const double low = std::max(start, 0.0);
  const double high = std::min(start + kVisibilitySide, static_cast<double>(limit));
  if (!(high > low)) {
    return false;
  }
  *first = static_cast<int>(low);
  *count = static_cast<int>(high - low);
  return true;
}

}  // namespace

float Camera::VisibleFraction(const Point3& p) const {
  WindowPosition window{};
  if (!ProjectToWindow(p, &window)) {
    return 0.0f;
  }
  int drawableWidth = 0, drawableHeight = 0;
  PlatformGetClientSize(g_hWnd, &drawableWidth, &drawableHeight);
  int x = 0, y = 0, columns = 0, rows = 0;
  if (!ClipSquareSide(window.x, drawableWidth, &x, &columns) ||
      !ClipSquareSide(window.y, drawableHeight, &y, &rows)) {
    return 1.0f;  // the whole square is off the drawable
  }

  GLfloat depths[kSamples];
  glReadPixels(x, y, columns, rows, GL_DEPTH_COMPONENT, GL_FLOAT, depths);
  const GLfloat* begin = depths;
  const GLfloat* end = depths + columns * rows;
  const auto hidden = std::count_if(begin, end, [&](GLfloat d) { return d < window.depth; });
  return 1.0f - static_cast<float>(hidden) / kSamples;
}
