// A displacement or direction with a cached length.
//
// m_Magnitude holds the length only right after Magnitude() or Normalize() ran
// on this vector (or on the vector it was copied from). Operators produce
// vectors whose cache is 0, and scaling in place leaves the old value standing;
// a caller that wants a unit vector calls Magnitude() before Normalize().
#pragma once

class Vector3 {
 public:
  Vector3() = default;
  Vector3(const Vector3&) = default;
  virtual ~Vector3() = default;

  Vector3& operator=(const Vector3&) = default;

  Vector3 operator*(float s) const;  // cache of the result: 0
  void operator*=(float s);          // cache unchanged
  Vector3 operator+(const Vector3& w) const;

  // Computes the length, stores it in m_Magnitude and returns it.
  float Magnitude();
  // Divides by the cached length and refreshes the cache; does nothing at all
  // while the cached length is exactly 0.
  void Normalize();

  float m_Magnitude = 0.0f;
  float z = 0.0f;
  float y = 0.0f;
  float x = 0.0f;
};
