#include "optics/aperture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;                // per pixel side
constexpr double kHalfDiagonal = 0.7072;   // a pixel's centre to its corner, a little over
constexpr double kSmallestAreaRatio = 1e-6;
constexpr int kBisections = 64;

bool IsPolygon(const ApertureShape& shape) {
  return shape.blades >= kMinApertureBlades && shape.blades <= kMaxApertureBlades &&
         shape.roundness < 1.0;
}

double Roundness(const ApertureShape& shape) {
  return IsPolygon(shape) ? std::max(shape.roundness, 0.0) : 1.0;
}

// The blade's middle over the corner radius: the apothem cos(pi / n) blended
// towards 1 by the roundness, as ApertureEdgeRadius is.
double InnerRadius(const ApertureShape& shape) {
  const double roundness = Roundness(shape);
  const double apothem = IsPolygon(shape) ? std::cos(kPi / shape.blades) : 1.0;
  return (1.0 - roundness) * apothem + roundness;
}

// Twice the area swept, for a corner radius of 1, from a blade's middle out
// to the angle psi (0 .. pi / n) towards its corner. With k = cos(pi / n) and
// roundness q, the edge lies at b(psi) = (1 - q) k / cos psi + q, and
// the integral of b^2 is, term by term (sec^2 -> tan, sec -> ln(sec + tan)):
//   (1 - q)^2 k^2 tan psi + 2 q (1 - q) k ln(sec psi + tan psi) + q^2 psi.
double SweptTwice(const ApertureShape& shape, double psi) {
  const double q = Roundness(shape), k = std::cos(kPi / shape.blades);
  const double sec = 1.0 / std::cos(psi), tan = std::tan(psi);
  return (1 - q) * (1 - q) * k * k * tan + 2 * q * (1 - q) * k * std::log(sec + tan) + q * q * psi;
}

// Where, from a blade's middle, its edge meets the housing (b(psi) = r / c,
// solved for cos psi); 0 when the blade lies outside the housing, pi / n when
// the corner lies inside it.
double MeetingAngle(const IrisOpening& opening) {
  const ApertureShape& shape = opening.shape;
  const double q = Roundness(shape), k = std::cos(kPi / shape.blades);
  const double reach = opening.fullRadius / opening.cornerRadius;
  if (reach >= 1.0) {
    return kPi / shape.blades;
  }
  if ((1 - q) * k + q >= reach) {
    return 0.0;
  }
  return std::acos(std::clamp((1 - q) * k / (reach - q), 0.0, 1.0));
}

struct BladeEdge {
  double radius;  // for a corner radius of 1
  double tilt;    // cosine of the angle between the edge's normal and the radial direction
};

// The blades' edge in direction `angle`: psi, the angle from the middle of
// the blade it falls on, gives b(psi) = (1 - q) k / cos psi + q, and the
// edge's normal leans from the radial by beta with tan beta = b'(psi) / b.
BladeEdge BladeEdgeAt(const ApertureShape& shape, double angle) {
  if (!IsPolygon(shape)) {
    return {1.0, 1.0};
  }
  const double sector = 2.0 * kPi / shape.blades;
  const double firstCorner = kPi / 2.0 + shape.rotation * kPi / 180.0;
  const double offset = angle - firstCorner - sector * std::floor((angle - firstCorner) / sector);
  const double psi = offset - sector / 2.0;
  const double q = Roundness(shape), k = std::cos(sector / 2.0), cosine = std::cos(psi);
  const double radius = (1.0 - q) * k / cosine + q;
  const double slope = (1.0 - q) * k * std::sin(psi) / (cosine * cosine);
  return {radius, radius / std::sqrt(radius * radius + slope * slope)};
}

// The opening's inputs kept sane: finite, positive radii.
double PositiveOr(double value, double fallback) {
  return std::isfinite(value) && value > 0.0 ? value : fallback;
}

bool Inside(const IrisOpening& opening, double x, double y, double scale) {
  const double distance = std::sqrt(x * x + y * y) / scale;
  return distance <= OpeningEdgeRadius(opening, std::atan2(y, x));
}

// The share of the pixel centred at (x, y) inside, from kSamples^2 points.
float Supersampled(const IrisOpening& opening, double x, double y, double scale) {
  int inside = 0;
  for (int j = 0; j < kSamples; ++j) {
    for (int i = 0; i < kSamples; ++i) {
      const double sx = x + (i + 0.5) / kSamples - 0.5, sy = y + (j + 0.5) / kSamples - 0.5;
      inside += Inside(opening, sx, sy, scale);
    }
  }
  return static_cast<float>(inside) / (kSamples * kSamples);
}

// The opening drawn `scale` pixels to its unit; only the pixels the edge may
// cross (between its nearest and furthest reach) are supersampled.
void Rasterise(const IrisOpening& opening, double scale, int side, float* coverage) {
  const double centre = side / 2.0;
  const double nearest =
      std::min(opening.fullRadius, opening.cornerRadius * InnerRadius(opening.shape));
  const double surelyIn = nearest * scale - kHalfDiagonal;
  const double surelyOut = OpeningExtent(opening) * scale + kHalfDiagonal;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const double x = column + 0.5 - centre, y = row + 0.5 - centre;
      const double distance = std::sqrt(x * x + y * y);
      float value = 0.0f;
      if (distance <= surelyIn) {
        value = 1.0f;
      } else if (distance < surelyOut) {
        value = Supersampled(opening, x, y, scale);
      }
      coverage[row * side + column] = value;
    }
  }
}

}  // namespace

double ApertureEdgeRadius(const ApertureShape& shape, double angle) {
  return BladeEdgeAt(shape, angle).radius;
}

void RasteriseAperture(const ApertureShape& shape, double radius, int side, float* coverage) {
  const IrisOpening blades = {shape, std::numeric_limits<double>::infinity(), 1.0};
  Rasterise(blades, radius, side, coverage);
}

double OpeningArea(const IrisOpening& opening) {
  const double r = opening.fullRadius, c = opening.cornerRadius;
  if (!IsPolygon(opening.shape)) {
    const double radius = std::min(r, c);
    return kPi * radius * radius;
  }
  // Each of the 2n half-sectors: the blade's part out to the meeting angle,
  // the housing's arc of radius r beyond it.
  const int n = opening.shape.blades;
  const double psi = MeetingAngle(opening);
  const double blade = c * c * SweptTwice(opening.shape, psi);
  const double arc = std::isfinite(r) ? r * r * (kPi / n - psi) : 0.0;
  return n * (blade + arc);
}

IrisOpening OpenIris(const ApertureShape& shape, double fullRadius, double areaRatio) {
  const double r = PositiveOr(fullRadius, 1.0);
  const double ratio = std::isnan(areaRatio) ? 1.0 : std::clamp(areaRatio, kSmallestAreaRatio, 1.0);
  IrisOpening opening = {shape, r, r};
  if (!IsPolygon(shape)) {
    opening.cornerRadius = r * std::sqrt(ratio);
    return opening;
  }
  // Blades that just touch the housing: wider than this changes nothing.
  const double touching = r / InnerRadius(shape);
  if (ratio >= 1.0) {
    opening.cornerRadius = touching;
    return opening;
  }
  const double target = ratio * kPi * r * r;
  // Once the polygon lies inside the housing its area grows as c^2.
  const double polygonAtHousing = shape.blades * r * r * SweptTwice(shape, kPi / shape.blades);
  if (target <= polygonAtHousing) {
    opening.cornerRadius = r * std::sqrt(target / polygonAtHousing);
    return opening;
  }
  // Between, the area grows monotonically with the corner radius.
  double low = r, high = touching;
  for (int i = 0; i < kBisections && high - low > 1e-12 * r; ++i) {
    opening.cornerRadius = 0.5 * (low + high);
    (OpeningArea(opening) < target ? low : high) = opening.cornerRadius;
  }
  opening.cornerRadius = 0.5 * (low + high);
  return opening;
}

double OpeningEdgeRadius(const IrisOpening& opening, double angle) {
  return std::min(opening.fullRadius, opening.cornerRadius * ApertureEdgeRadius(opening.shape, angle));
}

bool InsideOpening(const IrisOpening& opening, double x, double y) {
  const double edge = OpeningEdgeRadius(opening, std::atan2(y, x));
  return x * x + y * y <= edge * edge;
}

double OpeningExtent(const IrisOpening& opening) {
  return std::min(opening.fullRadius, opening.cornerRadius);
}

bool OpeningIsRound(const IrisOpening& opening) {
  // The nearest edge, a blade's middle, reaches as far as the furthest.
  return opening.cornerRadius * InnerRadius(opening.shape) >= OpeningExtent(opening);
}

double OpeningEdgeDistance(const IrisOpening& opening, double x, double y) {
  const double distance = std::sqrt(x * x + y * y);
  const BladeEdge edge = BladeEdgeAt(opening.shape, std::atan2(y, x));
  const double housing = distance - opening.fullRadius;
  const double blades = (distance - opening.cornerRadius * edge.radius) * edge.tilt;
  return std::max(housing, blades);
}

void RasteriseOpening(const IrisOpening& opening, double radius, int side, float* coverage) {
  Rasterise(opening, radius / OpeningExtent(opening), side, coverage);
}
