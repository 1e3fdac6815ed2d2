// An exact meridional ray trace through a lens's real spheres: Snell's law at
// each surface, mirror reflection for the two reflections of a ghost, total
// internal reflection detected. Used when a lens is read (to fit where each
// ghost's rays land), never per frame. It shares nothing with the paraxial
// matrices.
#pragma once

#include "optics/lens.h"

constexpr int kMaxRealStopHeights = 3;

enum class RealFate {
  Landed,            // reached the image plane
  TotalReflection,   // met total internal reflection at a refracting surface
  Missed,            // missed a sphere, or met a surface behind it (no real path)
};

struct RealLanding {
  double height;                            // on the image plane, mm (when Landed)
  double stopHeights[kMaxRealStopHeights];  // where the ray crossed the stop, in order
  int stopCrossings;
};

// One route through the lens: the direct path (`first` = `second` = -1), or
// the ghost that reflects at `second`, then at `first` (first < second), and
// runs forward to the image plane, `imageDistance` mm after the last surface.
struct RealRoute {
  int first, second;
  double wavelengthNm;
  double imageDistance;
};

// Traces the ray that crosses the plane tangent to the first surface's vertex
// at `height` mm with slope `slope` (tan of its angle to the axis) along
// `route`. No rim clips it, the stop included (its crossings are recorded).
// Writes *landing and returns the ray's fate.
RealFate TraceRealRay(const Lens& lens, const RealRoute& route, double height, double slope,
                      RealLanding* landing);
