// Point and vector arithmetic, and the vector's cached length, which the
// operators deliberately do not maintain.
#include <gtest/gtest.h>


#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "tests/support/points.h"

namespace {

Vector3 V(float x, float y, float z, float magnitude = 0.0f) {
  Vector3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  v.m_Magnitude = magnitude;
  return v;
}

void ExpectVector(const Vector3& v, float x, float y, float z, float magnitude) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
  EXPECT_FLOAT_EQ(v.m_Magnitude, magnitude);
}

TEST(Point3, DefaultsAndPointArithmetic) {
  const Point3 origin;
  EXPECT_EQ(origin.x, 0.0f);
  EXPECT_EQ(origin.y, 0.0f);
  EXPECT_EQ(origin.z, 0.0f);

  const Point3 p = P(4, 4, 0), q = P(1, 0, -2);
  ExpectVector(p - q, 3, 4, 2, 0);
  ExpectVector(q - p, -3, -4, -2, 0);
  const Point3 sum = p + q;
  EXPECT_FLOAT_EQ(sum.x, 5);
  EXPECT_FLOAT_EQ(sum.z, -2);

  Point3 moved = p;
  moved += q;
  EXPECT_FLOAT_EQ(moved.x, 5);
  EXPECT_FLOAT_EQ(moved.y, 4);
  EXPECT_FLOAT_EQ(moved.z, -2);
  EXPECT_FLOAT_EQ(q.x, 1);  // the right operand is untouched
  EXPECT_FLOAT_EQ(q.z, -2);
}

TEST(Point3, AssignedFromAVectorTakesOnlyItsComponents) {
  Point3 p = P(9, 9, 9);
  p = V(1, 2, 3, 7);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.z, 3.0f);
}

TEST(Vector3, DefaultIsAllZero) { ExpectVector(Vector3(), 0, 0, 0, 0); }

TEST(Vector3, MagnitudeStoresAndNormalizeUsesTheCache) {
  Vector3 v = V(3, 4, 0);
  EXPECT_EQ(v.Magnitude(), 5.0f);
  EXPECT_EQ(v.m_Magnitude, 5.0f);
  v.Normalize();
  ExpectVector(v, 0.6f, 0.8f, 0, 1);
}

struct LengthCase {
  float x, y, z;
  float length;
};

TEST(Vector3, MagnitudeOfKnownLengths) {
  const LengthCase cases[] = {
      {2, 3, 6, 7},
      {-1, 4, -8, 9},
      {0, 0, 0, 0},
      // Squares summed in float, x first: 0.14000002, whose root rounds to
      // 0.374165773. Summed z first, or in double, they give 0.374165744.
      {0.2f, 0.1f, 0.3f, 0.374165773f},
  };
  for (const LengthCase& c : cases) {
    Vector3 v = V(c.x, c.y, c.z);
    EXPECT_EQ(v.Magnitude(), c.length) << c.x << ", " << c.y << ", " << c.z;
    EXPECT_EQ(v.m_Magnitude, c.length);
  }
}

// The cache decides what Normalize does; the components are never looked at.
struct StaleCacheCase {
  const char* name;
  Vector3 before;
  float scaleInPlace;  // applied after the set-up, before Normalize
  float x, y, z, magnitude;
};

class StaleCache : public testing::TestWithParam<StaleCacheCase> {};

TEST_P(StaleCache, Normalize) {
  const StaleCacheCase& c = GetParam();
  Vector3 v = c.before;
  v *= c.scaleInPlace;
  v.Normalize();
  ExpectVector(v, c.x, c.y, c.z, c.magnitude);
}

INSTANTIATE_TEST_SUITE_P(
    Vector3, StaleCache,
    testing::Values(
        // A fresh difference has cache 0: Normalize leaves it alone.
        StaleCacheCase{"NeverMeasured", P(4, 4, 0) - P(1, 0, 0), 1, 3, 4, 0, 0},
        // Measured as 5, then doubled in place: the stale 5 is divided by.
        StaleCacheCase{"ScaledAfterMeasuring", V(3, 4, 0, 5), 2, 1.2f, 1.6f, 0, 2},
        // A cache that lies about a zero vector: components stay 0, cache refreshed.
        StaleCacheCase{"ZeroWithStaleCache", V(0, 0, 0, 3), 1, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<StaleCacheCase>& param) { return param.param.name; });

TEST(Vector3, OperatorsGiveAZeroCacheAndScalingInPlaceKeepsIt) {
  const Vector3 measured = V(3, 4, 0, 5);
  ExpectVector(measured * 2.0f, 6, 8, 0, 0);
  ExpectVector(measured, 3, 4, 0, 5);  // the operand keeps its cache
  ExpectVector(measured + V(1, 1, 1, 9), 4, 5, 1, 0);

  Vector3 scaled = measured;
  scaled *= 2.0f;
  ExpectVector(scaled, 6, 8, 0, 5);
}

TEST(Vector3, CopiesCarryTheCache) {
  const Vector3 measured = V(3, 4, 0, 5);
  const Vector3 copy(measured);
  ExpectVector(copy, 3, 4, 0, 5);
  Vector3 assigned;
  assigned = measured;
  ExpectVector(assigned, 3, 4, 0, 5);
}

}  // namespace
