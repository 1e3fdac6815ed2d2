/*
 * Vector arithmetic around a cached length, which Magnitude stores and Normalize divides by.
 */
#include "geometry/vector3.h"

#include <cmath>

Vector3 Vector3::operator*(float s) const {
  Vector3 product;
  product.x = x * s;
  product.y = y * s;
  product.z = z * s;
  return product;
}

// The cache keeps the old length: (3, 4, 0) measured as 5 and then doubled normalizes to (1.2,
// 1.6, 0), of length 2, unless Magnitude runs in between.
void Vector3::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
}

Vector3 Vector3::operator+(const Vector3& w) const {
  Vector3 sum;
  sum.x = x + w.x;
  sum.y = y + w.y;
  sum.z = z + w.z;
  return sum;
}

float Vector3::Magnitude() {
  const float squares = x * x + y * y + z * z;
  m_Magnitude = static_cast<float>(std::sqrt(static_cast<double>(squares)));
  return m_Magnitude;
}

void Vector3::Normalize() {
  // Only the cache decides: a vector whose length was never taken stays as is.
  if (m_Magnitude == 0.0f) {
    return;
  }
  x /= m_Magnitude;
  y /= m_Magnitude;
  z /= m_Magnitude;
  Magnitude();
}
