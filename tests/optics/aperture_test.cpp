// The aperture's picture: its edge, its anti-aliased coverage and its turn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optics/aperture.h"

namespace {

constexpr int kSide = 128;
constexpr double kRadius = 60.0;

std::vector<float> Raster(const ApertureShape& shape) {
  std::vector<float> coverage(kSide * kSide);
  RasteriseAperture(shape, kRadius, kSide, coverage.data());
  return coverage;
}

double Area(const std::vector<float>& coverage) {
  double sum = 0;
  for (float c : coverage) {
    sum += c;
  }
  return sum;
}

struct AreaCase {
  const char* name;
  ApertureShape shape;
  double area;  // in units of the corner radius squared
};

// n/2 sin(2 pi / n) for a polygon, pi for the circle; roundness 1 is the circle.
const AreaCase kAreas[] = {
    {"Pentagon", {5, 0, 0}, 2.5 * std::sin(2 * M_PI / 5)},
    {"Hexagon", {6, 0, 17}, 3.0 * std::sin(2 * M_PI / 6)},
    {"SixteenBlades", {16, 0, 0}, 8.0 * std::sin(2 * M_PI / 16)},
    {"Round", {0, 0, 0}, M_PI},
    {"FullyRoundedPentagon", {5, 1, 0}, M_PI},
    {"FourBladesCountAsRound", {4, 0, 0}, M_PI},
};

TEST(Aperture, CoversThePolygonsAreaToAFractionOfAPixelPerEdgePixel) {
  for (const AreaCase& c : kAreas) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Area(Raster(c.shape)), c.area * kRadius * kRadius, 0.002 * c.area * kRadius * kRadius);
  }
  // Half round lies between the two.
  const double half = Area(Raster({5, 0.5, 0}));
  EXPECT_GT(half, Area(Raster({5, 0, 0})) + 100);
  EXPECT_LT(half, Area(Raster({5, 1, 0})) - 100);
}

TEST(Aperture, EdgePixelsAreGreyAndTheRestBlackOrWhite) {
  const std::vector<float> coverage = Raster({6, 0, 0});
  int grey = 0;
  for (float c : coverage) {
    grey += c > 0.0f && c < 1.0f;
  }
  // Up to about one pixel per unit of the perimeter (6 edges of length 60);
  // fewer where an edge runs along the pixels' sides.
  EXPECT_GT(grey, 150);
  EXPECT_LT(grey, 700);
  EXPECT_EQ(coverage[0], 0.0f);
  EXPECT_EQ(coverage[kSide / 2 * kSide + kSide / 2], 1.0f);
}

// A corner up at rotation 0; half a turn puts a flat edge there instead.
TEST(Aperture, APentagonTurnedHalfATurnIsItsPointReflection) {
  const std::vector<float> upright = Raster({5, 0, 0}), turned = Raster({5, 0, 180});
  auto at = [](const std::vector<float>& c, int x, int y) { return c[y * kSide + x]; };
  const int middle = kSide / 2, reach = static_cast<int>(0.9 * kRadius);
  EXPECT_EQ(at(upright, middle, middle + reach), 1.0f);  // the corner above
  EXPECT_EQ(at(upright, middle, middle - reach), 0.0f);  // beyond the edge below
  EXPECT_EQ(at(turned, middle, middle + reach), 0.0f);
  EXPECT_EQ(at(turned, middle, middle - reach), 1.0f);
  double largest = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      largest = std::max(largest, std::fabs(static_cast<double>(at(turned, x, y) -
                                                                at(upright, kSide - 1 - x, kSide - 1 - y))));
    }
  }
  EXPECT_LE(largest, 1.0 / 16 + 1e-6);  // one supersample at most
}

}  // namespace
