#include "optics/aperture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;                  // per pixel side
constexpr double kHalfDiagonal = 0.7072;     // a pixel's centre to its corner, a little over

bool IsPolygon(const ApertureShape& shape) {
  return shape.blades >= kMinApertureBlades && shape.blades <= kMaxApertureBlades;
}

double Roundness(const ApertureShape& shape) {
  return IsPolygon(shape) ? std::clamp(shape.roundness, 0.0, 1.0) : 1.0;
}

// The nearest the edge comes to the centre: the middle of a blade.
double InnerRadius(const ApertureShape& shape) {
  const double roundness = Roundness(shape);
  const double apothem = IsPolygon(shape) ? std::cos(kPi / shape.blades) : 1.0;
  return (1.0 - roundness) * apothem + roundness;
}

bool Inside(const ApertureShape& shape, double x, double y, double radius) {
  const double distance = std::sqrt(x * x + y * y) / radius;
  return distance <= ApertureEdgeRadius(shape, std::atan2(y, x));
}

// The share of the pixel centred at (x, y) inside, from kSamples^2 points.
float Supersampled(const ApertureShape& shape, double x, double y, double radius) {
  int inside = 0;
  for (int j = 0; j < kSamples; ++j) {
    for (int i = 0; i < kSamples; ++i) {
      const double sx = x + (i + 0.5) / kSamples - 0.5, sy = y + (j + 0.5) / kSamples - 0.5;
      inside += Inside(shape, sx, sy, radius);
    }
  }
  return static_cast<float>(inside) / (kSamples * kSamples);
}

}  // namespace

double ApertureEdgeRadius(const ApertureShape& shape, double angle) {
  if (!IsPolygon(shape)) {
    return 1.0;
  }
  const double sector = 2.0 * kPi / shape.blades;
  const double firstCorner = kPi / 2.0 + shape.rotation * kPi / 180.0;
  const double offset = angle - firstCorner - sector * std::floor((angle - firstCorner) / sector);
  const double straight = std::cos(sector / 2.0) / std::cos(offset - sector / 2.0);
  const double roundness = Roundness(shape);
  return (1.0 - roundness) * straight + roundness;
}

void RasteriseAperture(const ApertureShape& shape, double radius, int side, float* coverage) {
  const double centre = side / 2.0;
  const double surelyIn = InnerRadius(shape) * radius - kHalfDiagonal;
  const double surelyOut = radius + kHalfDiagonal;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const double x = column + 0.5 - centre, y = row + 0.5 - centre;
      const double distance = std::sqrt(x * x + y * y);
      float value = 0.0f;
      if (distance <= surelyIn) {
        value = 1.0f;
      } else if (distance < surelyOut) {
        value = Supersampled(shape, x, y, radius);
      }
      coverage[row * side + column] = value;
    }
  }
}

namespace {

// The area of the shape at corner radius 1: the integral of r(angle)^2 / 2
// over the turn, by the midpoint rule (the edge is smooth within a blade).
double UnitShapeArea(const ApertureShape& shape) {
  constexpr int kSteps = 720;
  double sum = 0.0;
  for (int i = 0; i < kSteps; ++i) {
    const double r = ApertureEdgeRadius(shape, (i + 0.5) * 2.0 * kPi / kSteps);
    sum += r * r;
  }
  return 0.5 * sum * 2.0 * kPi / kSteps;
}

}  // namespace

// A stand-in until the iris with its housing lands: the blades alone, closed
// to the marked stop's area; the housing only bounds the edge radius.
IrisOpening OpenIris(const ApertureShape& shape, double fullRadius, double areaRatio) {
  const double ratio = std::clamp(areaRatio, 0.0, 1.0);
  const double corner = fullRadius * std::sqrt(ratio * kPi / UnitShapeArea(shape));
  return {shape, fullRadius, corner};
}

double OpeningEdgeRadius(const IrisOpening& opening, double angle) {
  return std::min(opening.fullRadius, opening.cornerRadius * ApertureEdgeRadius(opening.shape, angle));
}

bool InsideOpening(const IrisOpening& opening, double x, double y) {
  const double r2 = x * x + y * y;
  const double edge = OpeningEdgeRadius(opening, std::atan2(y, x));
  return r2 <= edge * edge;
}
