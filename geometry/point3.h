// A position in world units. A plain value: copied freely, owns nothing.
#pragma once

class Vector3;

class Point3 {
 public:
  Point3() = default;
  Point3(const Point3&) = default;
  virtual ~Point3() = default;

  Point3& operator=(const Point3&) = default;
  // Takes the vector's components; its cached length is dropped.
  void operator=(const Vector3& v);

  Vector3 operator-(const Point3& q) const;  // the vector from q to this point
  Point3 operator+(const Point3& q) const;
  void operator+=(const Point3& q);

  // Declared z, y, x; nothing reads them as an array.
  float z = 0.0f;
  float y = 0.0f;
  float x = 0.0f;
};
