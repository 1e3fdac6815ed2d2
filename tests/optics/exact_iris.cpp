#include "tests/optics/exact_iris.h"

#include <algorithm>
#include <cmath>

namespace trace {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kAreaSteps = 512;  // per half side of the polygon (Simpson's rule)

// The blades' edge at `angle`: a straight side of a regular n-gon of corner
// radius R lies at distance R cos(pi/n) from the centre, so at an angle u off
// the nearest corner it is R cos(pi/n) / cos(pi/n - |u|); the roundness blends
// it linearly towards the corner circle R.
double BladeRadius(const Iris& iris, double angle) {
  const double sector = 2.0 * kPi / iris.blades;
  const double corner = 0.5 * kPi + iris.rotationDegrees * kPi / 180.0;
  double u = std::fmod(angle - corner, sector);
  u = u < 0.0 ? u + sector : u;                  // 0..sector from a corner
  const double offCorner = std::min(u, sector - u);  // 0..pi/n
  const double half = 0.5 * sector;
  const double straight = iris.cornerRadius * std::cos(half) / std::cos(half - offCorner);
  return (1.0 - iris.roundness) * straight + iris.roundness * iris.cornerRadius;
}

// The corner radius at which the blades just clear the housing.
double OpenCornerRadius(int blades, double housing) {
  return blades > 0 ? housing / std::cos(kPi / blades) : housing;
}

}  // namespace

double IrisEdgeRadius(const Iris& iris, double angle) {
  if (iris.blades <= 0) {
    return std::min(iris.housingRadius, iris.cornerRadius);
  }
  return std::min(iris.housingRadius, BladeRadius(iris, angle));
}

bool InsideIris(const Iris& iris, double x, double y) {
  const double r = std::hypot(x, y);
  return r <= IrisEdgeRadius(iris, std::atan2(y, x));
}

double IrisArea(const Iris& iris) {
  if (iris.blades <= 0) {
    const double r = std::min(iris.housingRadius, iris.cornerRadius);
    return kPi * r * r;
  }
  // The opening is symmetric about each corner's ray and each side's middle:
  // integrate 1/2 r^2 from a corner to the middle of a side, 2n times over.
  const double corner = 0.5 * kPi + iris.rotationDegrees * kPi / 180.0;
  const double span = kPi / iris.blades;
  const double h = span / (2 * kAreaSteps);
  double sum = 0.0;
  for (int i = 0; i <= 2 * kAreaSteps; ++i) {
    const double r = IrisEdgeRadius(iris, corner + i * h);
    const double weight = (i == 0 || i == 2 * kAreaSteps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    sum += weight * 0.5 * r * r;
  }
  return 2.0 * iris.blades * sum * h / 3.0;
}

Iris OpenIris(int blades, double roundness, double rotationDegrees, double housingRadius,
              double areaRatio) {
  Iris iris = {blades, std::clamp(roundness, 0.0, 1.0), rotationDegrees, housingRadius,
               OpenCornerRadius(blades, housingRadius) * (1.0 + 1e-12)};
  if (areaRatio >= 1.0) {
    return iris;
  }
  if (blades <= 0) {
    iris.cornerRadius = housingRadius * std::sqrt(std::max(0.0, areaRatio));  // a circle's radius
    return iris;
  }
  const double target = areaRatio * kPi * housingRadius * housingRadius;
  double low = 0.0, high = iris.cornerRadius;
  for (int step = 0; step < 60; ++step) {
    iris.cornerRadius = 0.5 * (low + high);
    (IrisArea(iris) < target ? low : high) = iris.cornerRadius;
  }
  iris.cornerRadius = 0.5 * (low + high);
  return iris;
}

}  // namespace trace
