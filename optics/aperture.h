// The lens's aperture: a regular polygon of iris blades, their edges straight
// or bowed out towards the circle through the polygon's corners, inside the
// round housing of the full aperture; and the opening they leave at a stop.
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

// The distance from the centre to the blades' edge in the direction `angle`
// (radians anticlockwise from +x), for a corner radius of 1: the polygon's
// edge blended towards the circle by the roundness. 1 everywhere when round;
// blades outside 5..16 count as round, roundness is clamped to 0..1.
double ApertureEdgeRadius(const ApertureShape& shape, double angle);

// Covers a side x side grid of pixels (row 0 at the bottom, +y up) with the
// blades' polygon centred on the grid's middle, corner radius `radius`
// pixels, no housing: each value the share of the pixel inside (0..1),
// anti-aliased by 4 x 4 supersampling of the pixels that the edge may cross.
// `coverage` holds side * side values.
void RasteriseAperture(const ApertureShape& shape, double radius, int side, float* coverage);

// The iris's opening at an f-number: the blades' regular polygon (straight or
// bowed by roundness) cut by the round housing of the full aperture's radius,
// closed until the opening's area is that of the marked stop,
// pi (fullRadius * nFull / n)^2. Wide open it is the housing's circle;
// stopping down, the blades' sides cut into it; once their corners clear the
// housing (near nFull / cos(pi / blades) for straight blades) it is the polygon.
struct IrisOpening {
  ApertureShape shape;  // blades, roundness, rotation (the iris's own frame)
  double fullRadius;    // the housing's radius (mm at the stop, or 1 for a unit opening)
  double cornerRadius;  // the polygon's corner radius at this stop (>= fullRadius wide open)
};

// The opening whose area is `areaRatio` (nFull / n)^2 of the housing's,
// pi fullRadius^2 areaRatio; a ratio of 1 or more (or not a number) is the
// housing's circle, with the corner radius at which the blades just touch it.
// A round iris (blades outside 5..16, or roundness 1) closes as a circle.
// The corner radius is found by bisection on the area's closed form
// (OpeningArea), to 1e-12 of the housing's radius. fullRadius > 0; areaRatio
// below 1e-6 counts as 1e-6.
IrisOpening OpenIris(const ApertureShape& shape, double fullRadius, double areaRatio);

// Distance from the centre to the opening's edge in direction `angle`
// (radians, anticlockwise from +x, in the iris's frame): min(housing, blades).
double OpeningEdgeRadius(const IrisOpening& opening, double angle);

// Whether (x, y), in the iris's frame and the opening's units, lies inside
// the opening (its edge included).
bool InsideOpening(const IrisOpening& opening, double x, double y);

// The opening's area, in closed form: over each half of a blade's sector,
// the triangle and bowed-edge terms out to where the blade meets the
// housing, and the housing's arc beyond (see aperture.cpp).
double OpeningArea(const IrisOpening& opening);

// The furthest the opening's edge reaches from the centre: min(housing, corner).
double OpeningExtent(const IrisOpening& opening);

// Whether the opening is a circle (of radius OpeningExtent): a round iris, or
// blades whose middles lie clear of the housing, as at full aperture.
bool OpeningIsRound(const IrisOpening& opening);

// The signed distance from (x, y) to the opening's edge, in its units:
// negative inside. Exact along the housing and straight blades (their lines'
// distance), to first order along bowed ones (the radial gap times the
// cosine of the edge's tilt); near a corner, the larger of the two. Takes
// the place of supersampling where a ramp one pixel wide anti-aliases the edge.
double OpeningEdgeDistance(const IrisOpening& opening, double x, double y);

// As RasteriseAperture, for the opening with its extent (OpeningExtent)
// `radius` pixels: the housing cuts the blades.
void RasteriseOpening(const IrisOpening& opening, double radius, int side, float* coverage);
