// The lens's aperture as an image: a regular polygon of iris blades, its
// edges straight or bowed out towards the circle through its corners.
// Pure arithmetic, no GL, no allocation.
#pragma once

constexpr int kMinApertureBlades = 5;
constexpr int kMaxApertureBlades = 16;

struct ApertureShape {
  int blades;        // 0 = round, else kMinApertureBlades..kMaxApertureBlades
  double roundness;  // 0 = straight edges .. 1 = the circle through the corners
  double rotation;   // degrees, anticlockwise; at 0 a corner points up (+y)
};

// Six straight blades, a corner up: the aperture when no lens says otherwise.
constexpr ApertureShape kDefaultAperture = {6, 0.0, 0.0};

// The distance from the centre to the aperture's edge in the direction
// `angle` (radians anticlockwise from +x), for a corner radius of 1: the
// polygon's edge blended towards the circle by the roundness. 1 everywhere
// when round; blades outside 5..16 count as round, roundness is clamped to 0..1.
double ApertureEdgeRadius(const ApertureShape& shape, double angle);

// Covers a side x side grid of pixels (row 0 at the bottom, +y up) with the
// aperture centred on the grid's middle, corner radius `radius` pixels: each
// value the share of the pixel inside (0..1), anti-aliased by 4 x 4
// supersampling of the pixels that the edge may cross. `coverage` holds
// side * side values.
void RasteriseAperture(const ApertureShape& shape, double radius, int side, float* coverage);

// The iris's opening at an f-number: the blades' regular polygon (straight or bowed by
// roundness) cut by the round housing of the full aperture's radius, closed until the
// opening's area is that of the marked stop, pi (fullRadius * nFull / n)^2.
struct IrisOpening {
  ApertureShape shape;   // blades, roundness, rotation (the iris's own frame)
  double fullRadius;     // the housing's radius (mm at the stop, or 1 for a unit opening)
  double cornerRadius;   // the polygon's corner radius at this stop (>= fullRadius wide open)
};
IrisOpening OpenIris(const ApertureShape& shape, double fullRadius, double areaRatio /* (nFull/n)^2, 0..1 */);
// Distance from the centre to the opening's edge in direction `angle` (radians, anticlockwise
// from +x, in the iris's frame): min(housing, blades).
double OpeningEdgeRadius(const IrisOpening& opening, double angle);
bool InsideOpening(const IrisOpening& opening, double x, double y);
