// The iris's opening, for the tests' exact trace, from its description
// alone: the blades' regular polygon (straight edges, or bowed out towards
// the circle through the corners by the roundness) cut by the round housing
// of the full aperture's radius, the blades closed until the opening has the
// area of the marked stop. Round (the housing alone) when there are no blades.
// Frame: the iris's own, x right, y up, angles anticlockwise from +x; at
// rotation 0 a corner points up.
#ifndef GLARESCOPE_TESTS_OPTICS_EXACT_IRIS_H
#define GLARESCOPE_TESTS_OPTICS_EXACT_IRIS_H

namespace trace {

struct Iris {
  int blades;              // 0: round
  double roundness;        // 0 straight .. 1 the circle through the corners
  double rotationDegrees;  // anticlockwise
  double housingRadius;    // mm
  double cornerRadius;     // the polygon's corner radius (>= housing / cos(pi / n): the circle);
                           // with no blades, the round opening's radius
};

// The iris closed to `areaRatio` (0..1, e.g. (N_full / N)^2) of the housing's
// area, by bisection on the corner radius over the numerically integrated area.
Iris OpenIris(int blades, double roundness, double rotationDegrees, double housingRadius,
              double areaRatio);

// The distance from the centre to the opening's edge in direction `angle`:
// the smaller of the housing and the blades.
double IrisEdgeRadius(const Iris& iris, double angle);

// Whether (x, y) lies inside the opening (on the edge counts).
bool InsideIris(const Iris& iris, double x, double y);

// The opening's area, integrated as 1/2 r(phi)^2 over the turn.
double IrisArea(const Iris& iris);

}  // namespace trace

#endif  // GLARESCOPE_TESTS_OPTICS_EXACT_IRIS_H
