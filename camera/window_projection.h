// Inside camera/: where a world point lands in the window under the GL state
// now in force, for the depth-buffer tests (window_projection.cpp).
#pragma once

#include "geometry/point3.h"

struct WindowPosition {
  double x, y;  // window coordinates of the current viewport
  double depth;  // window depth, 0 at the near plane and 1 at the far one
};

// Projects p with the current viewport, model-view and projection matrices, as
// the scene's own vertices were. False when p lies in the eye's plane and has
// no window position.
bool ProjectToWindow(const Point3& p, WindowPosition* position);
