// Test support: a point from its coordinates (Point3 itself has no such
// constructor).
#pragma once

#include "geometry/point3.h"

inline Point3 P(float x, float y, float z) {
  Point3 p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}
