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

// The iris's opening at a stop: the blades' polygon cut by the housing.
namespace {

constexpr double kHousing = 3.0;  // mm
constexpr int kCountSide = 560;   // points a side of the square around the housing

// The opening's area by counting points of a fine grid, with `inside` the
// test of a point: an estimate that shares nothing with the closed form.
// The grid spans the square of half-side `reach` about the centre.
template <typename Inside>
double CountedArea(Inside inside, double reach = kHousing) {
  const double step = 2.0 * reach / kCountSide;
  int count = 0;
  for (int j = 0; j < kCountSide; ++j) {
    for (int i = 0; i < kCountSide; ++i) {
      count += inside(-reach + (i + 0.5) * step, -reach + (j + 0.5) * step);
    }
  }
  return count * step * step;
}

// Straight blades from first principles: inside every blade's half-plane
// (its middle at the corner's direction plus pi / n, at the apothem) and the housing.
bool InsideStraightIris(const ApertureShape& shape, double corner, double x, double y) {
  if (x * x + y * y > kHousing * kHousing) {
    return false;
  }
  const double apothem = corner * std::cos(M_PI / shape.blades);
  for (int blade = 0; blade < shape.blades; ++blade) {
    const double middle = M_PI / 2 + shape.rotation * M_PI / 180 + (2 * blade + 1) * M_PI / shape.blades;
    if (x * std::cos(middle) + y * std::sin(middle) > apothem) {
      return false;
    }
  }
  return true;
}

double PolygonArea(int blades, double corner) {
  return blades / 2.0 * std::sin(2 * M_PI / blades) * corner * corner;
}

const ApertureShape kStraightIrises[] = {{5, 0, 0}, {6, 0, 0}, {8, 0, 22.5}, {9, 0, 13}, {16, 0, 0}};

TEST(IrisOpening, IsTheHousingsCircleAtFullAperture) {
  for (const ApertureShape& shape : {ApertureShape{5, 0, 0}, ApertureShape{6, 0.3, 10},
                                     ApertureShape{0, 0, 0}, ApertureShape{16, 0, 0}}) {
    SCOPED_TRACE(shape.blades);
    const IrisOpening open = OpenIris(shape, kHousing, 1.0);
    EXPECT_GE(open.cornerRadius, kHousing);
    const double area = CountedArea([&](double x, double y) { return InsideOpening(open, x, y); });
    EXPECT_NEAR(area, M_PI * kHousing * kHousing, 0.005 * M_PI * kHousing * kHousing);
    for (int step = 0; step < 360; ++step) {
      EXPECT_NEAR(OpeningEdgeRadius(open, step * M_PI / 180), kHousing, 1e-9) << step;
    }
    EXPECT_EQ(OpeningExtent(open), kHousing);
  }
}

// One stop down (half the area) the corners have cleared the housing: the
// opening is the bare polygon, of the marked area.
TEST(IrisOpening, IsThePolygonFromOneStopDown) {
  for (const ApertureShape& shape : kStraightIrises) {
    for (double ratio : {0.5, 0.25, 1.0 / 128}) {
      SCOPED_TRACE(testing::Message() << shape.blades << " blades, area ratio " << ratio);
      const IrisOpening open = OpenIris(shape, kHousing, ratio);
      EXPECT_LT(open.cornerRadius, kHousing);
      EXPECT_NEAR(PolygonArea(shape.blades, open.cornerRadius), ratio * M_PI * kHousing * kHousing,
                  1e-9);
      if (ratio == 0.5) {
        int differ = 0;
        CountedArea([&](double x, double y) {
          differ += InsideOpening(open, x, y) != InsideStraightIris(shape, open.cornerRadius, x, y);
          return false;
        });
        EXPECT_LE(differ, 4) << "points on the edge only";
      }
    }
  }
}

// Between full aperture and the polygon the housing's arcs and the blades'
// sides alternate: the area, counted against the blades' half-planes and the
// housing, is the marked one. It lies between the polygon's through the
// housing (one stop down) and the circle's, no larger than the blades'
// polygon, and falls as the corners close in.
TEST(IrisOpening, CutsTheCircleByTheBladesInBetween) {
  for (const ApertureShape& shape : kStraightIrises) {
    double lastCorner = 1e9, lastArea = 1e9;
    for (double ratio = 1.0; ratio >= 0.5; ratio -= 0.025) {
      SCOPED_TRACE(testing::Message() << shape.blades << " blades, area ratio " << ratio);
      const IrisOpening open = OpenIris(shape, kHousing, ratio);
      const double marked = ratio * M_PI * kHousing * kHousing;
      const double counted = CountedArea(
          [&](double x, double y) { return InsideStraightIris(shape, open.cornerRadius, x, y); });
      EXPECT_NEAR(counted, marked, 0.003 * marked);
      EXPECT_NEAR(OpeningArea(open), marked, 1e-9 * marked);
      const double slack = 1e-9 * marked;
      EXPECT_GE(marked, PolygonArea(shape.blades, std::min(open.cornerRadius, kHousing)) - slack);
      EXPECT_LE(marked, std::min(PolygonArea(shape.blades, open.cornerRadius),
                                 M_PI * kHousing * kHousing) + slack);
      EXPECT_LT(counted, lastArea);
      EXPECT_LE(open.cornerRadius, lastCorner);
      lastCorner = open.cornerRadius;
      lastArea = counted;
    }
  }
}

// Straight blades' corners reach the housing where the polygon through it
// has the opening's area: n/2 sin(2 pi/n) / pi of the circle's (0.827 for six).
TEST(IrisOpening, ItsCornersClearTheHousingWhereThePolygonFits) {
  for (const ApertureShape& shape : kStraightIrises) {
    const double clear = PolygonArea(shape.blades, 1.0) / M_PI;
    EXPECT_GT(OpenIris(shape, kHousing, clear * 1.001).cornerRadius, kHousing);
    EXPECT_LT(OpenIris(shape, kHousing, clear * 0.999).cornerRadius, kHousing);
  }
}

// At every full stop from a fast lens's f/1.4 to f/22, for straight, bowed
// and round irises, the counted opening passes the light of the marked disc.
TEST(IrisOpening, PassesTheMarkedAreaAtEveryStop) {
  const ApertureShape shapes[] = {{5, 0, 0}, {6, 0, 30}, {7, 0.4, 0}, {9, 0.8, 5}, {0, 0, 0}};
  for (const ApertureShape& shape : shapes) {
    for (int stop = 0; stop <= 8; ++stop) {
      SCOPED_TRACE(testing::Message() << shape.blades << " blades, " << stop << " stops down");
      const double ratio = std::pow(0.5, stop);
      const IrisOpening open = OpenIris(shape, kHousing, ratio);
      const double marked = ratio * M_PI * kHousing * kHousing;
      const double counted = CountedArea(
          [&](double x, double y) { return InsideOpening(open, x, y); }, OpeningExtent(open));
      EXPECT_NEAR(counted, marked, 0.003 * marked);
      EXPECT_NEAR(OpeningArea(open), marked, 1e-9 * marked);
      EXPECT_LE(OpeningExtent(open), kHousing);
    }
  }
}

TEST(IrisOpening, TakesOutOfRangeRatiosAsTheirLimits) {
  const ApertureShape shape = {6, 0, 0};
  EXPECT_EQ(OpenIris(shape, kHousing, 4.0).cornerRadius, OpenIris(shape, kHousing, 1.0).cornerRadius);
  EXPECT_EQ(OpenIris(shape, kHousing, NAN).cornerRadius, OpenIris(shape, kHousing, 1.0).cornerRadius);
  const IrisOpening shut = OpenIris(shape, kHousing, -1.0);
  EXPECT_GT(shut.cornerRadius, 0.0);
  EXPECT_TRUE(InsideOpening(shut, 0, 0));
}

}  // namespace
