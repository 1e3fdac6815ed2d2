/*
 * Component-wise arithmetic on positions, with differences given as vectors.
 */
#include "geometry/point3.h"

#include "geometry/vector3.h"

void Point3::operator=(const Vector3& v) {
  x = v.x;
  y = v.y;
  z = v.z;
}

// The result's cached length is 0, so Normalize does nothing to it until Magnitude has run, as
// MeasureFlareAxis does.
Vector3 Point3::operator-(const Point3& q) const {
  Vector3 difference;
  difference.x = x - q.x;
  difference.y = y - q.y;
  difference.z = z - q.z;
  return difference;
}

Point3 Point3::operator+(const Point3& q) const {
  Point3 sum;
  sum.x = x + q.x;
  sum.y = y + q.y;
  sum.z = z + q.z;
  return sum;
}

void Point3::operator+=(const Point3& q) {
  x += q.x;
  y += q.y;
  z += q.z;
}
