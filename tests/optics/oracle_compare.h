// The program's ghost meshes set beside the tests' exact trace, ghost by
// ghost and channel by channel: where the mesh's vertices land and cross the
// stop against where the traced rays from the same entrance points do, and
// the mesh's flux, support and brightest bin against dense traced sampling.
#ifndef GLARESCOPE_TESTS_OPTICS_ORACLE_COMPARE_H
#define GLARESCOPE_TESTS_OPTICS_ORACLE_COMPARE_H

#include <string>
#include <vector>

#include "optics/ghost_fit.h"
#include "optics/lens.h"

namespace trace {

struct CompareCase {
  double fnumber;
  double degrees;
  double azimuth;  // radians: the light's direction on screen (pi / 2: up)
  int channel;
  int side;        // the traced grid's rays a side for flux, support and histogram
  bool halfTurnAlike;  // stop coordinates may differ by a half turn where the opening has that symmetry
};

// The iris's own frame is the lens's, upright like the picture: a stop
// crossing (x, y) of the light's meridional frame lies, in the iris's frame,
// turned anticlockwise by this. The meridional +y is the rays' sideways
// travel, away from the light: on screen the light is at `azimuth`, so in
// the lens that direction is azimuth + pi; turning +y (pi / 2) there takes
// azimuth + pi / 2.
double IrisTurnOf(double azimuth);

struct GhostVersus {
  int back, front, channel;
  bool exempt;            // traced flux under 1 % of the brightest's in this channel
  bool programEmpty, tracedLit;
  bool restricted;        // the program cut this ghost's domain back (grazing rays, total reflection)
  bool split;             // the program drew the rays it cut away as a part of their own
  double tracedFlux, programFlux, figuresFlux;
  int compared;           // vertices of weight > 0 whose rays the trace lands
  int outside;            // of those, rays the trace loses to a rim or the iris
  int unlanded;           // vertices of weight > 0 whose ray does not land even unclipped
  double landingP99Px, landingMaxPx;
  double landingOutsideP99Px;  // over the vertices whose ray a rim or the iris loses (outside):
                               // edge vertices, where the fits extrapolate past their passing rays
  double stopP99Share;    // of the full stop's radius
  double iou;             // supports on a common raster (weight >= 0.5 for the mesh)
  double tracedAreaPx, programAreaPx;  // the two supports' areas on the demo's view, px^2
  double tracedPeak, programPeak;
  int peakBinsApart;      // Chebyshev distance, on the traced 64 x 64, of the mesh's fullest bin
                          // from the nearest traced bin that ties with the fullest
  double centreErrorPx;   // --print-ghosts centre against the traced mean landing
  double tracedAspect, programAspect;  // the supports' height over width (meridional over sagittal)
  double sizePx;          // the traced extent's larger side on the demo's view
};

// Every ghost of `lens` in one channel at one f-number and angle.
std::vector<GhostVersus> CompareGhosts(const Lens& lens, const GhostFitSystem& system, const CompareCase& c);

// One line per ghost for a failure's message or a table.
std::string Describe(const GhostVersus& g);

}  // namespace trace

#endif  // GLARESCOPE_TESTS_OPTICS_ORACLE_COMPARE_H
