// The program's paraxial ghosts set beside the exact trace's, ghost by ghost,
// on the demo's own view: 800 x 600 with a 45-degree vertical field.
#ifndef GLARESCOPE_TESTS_OPTICS_GHOST_COMPARE_H
#define GLARESCOPE_TESTS_OPTICS_GHOST_COMPARE_H

#include <vector>

#include "optics/lens.h"
#include "tests/optics/exact_trace.h"

namespace trace {

// Pixels from the view's centre of a point at `ratio` times the light's image
// height, for a light at `thetaDegrees` off the axis: 300 * m * tan(theta) / tan(22.5 deg).
double PixelOffset(double ratio, double thetaDegrees);

// One ghost in green (550 nm), as the program has it and as traced.
struct GhostComparison {
  int first, second;
  double intensity;                    // the program's
  double programRatio, tracedRatio;    // ghost height over the light's image height
  double programRadius, tracedRadius;  // mm on the image plane
  double pixelError;                   // between the two centres on the view
  double centralRayPixelError;         // the same for the traced central ray's landing
  int totalReflections;                // fan rays the trace lost to it
  int pieces;                          // separate runs of kept rays across the fan
};

// How the program places its ghosts: as it does, through the landings fitted
// to its own exact tracer, or from the paraxial matrices alone (every fitted
// term set to 0, no front rim).
enum class GhostModel { Fitted, Paraxial };

// The `count` brightest ghosts (by the program's green intensity, above 0)
// that the trace follows for a light `thetaDegrees` off the axis with the lens
// at `fnumber`, brightest first. The traced ratio takes the chief ray's image
// height as the light's (meaningless, and 0, on the axis). Empty when the
// program cannot build the lens.
std::vector<GhostComparison> CompareBrightest(const Lens& lens, double fnumber,
                                              double thetaDegrees, int count,
                                              GhostModel model = GhostModel::Fitted);

// The trace's setup for `lens` in green at `fnumber` as the paraxial ghosts
// see it: a round stop whose radius makes the lens `fnumber` at the d line,
// and no rim clipping after the front surface's (the paraxial ghosts know no
// other rim).
TraceSetup GreenSetup(const Lens& lens, double fnumber);

// The stop radius of that setup (its iris's housing).
double StopRadiusOf(const TraceSetup& setup);

// A meridional fan of parallel rays at `theta` across the first surface's
// clear aperture, along `path`: the midpoint and half-spread of where the
// kept rays land. `followed` is false when no ray is kept;
// `totalReflections` counts the fan's rays lost to it.
struct TracedSpot {
  bool followed;
  double centre;
  double radius;
  int kept;
  double centralRay;  // where the ray at the middle of the kept entrance heights lands
  int pieces;         // separate runs of kept rays across the fan
  int totalReflections;
};
TracedSpot TraceSpot(const TraceSetup& setup, Path path, double theta);

// The median of `values` (0 when empty).
double Median(std::vector<double> values);

}  // namespace trace

#endif  // GLARESCOPE_TESTS_OPTICS_GHOST_COMPARE_H
