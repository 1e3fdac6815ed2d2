// An exact sequential trace of one skew ray through a lens's real spheres, in
// three dimensions: the direct path, or a ghost's two reflections. Every
// surface's clear semi-diameter clips, the stop clips by the iris's opening at
// each crossing, total internal reflection ends a ray, and every face passes
// or reflects the share the Fresnel equations (with the coating's thin film)
// give at the ray's own angle of incidence. Used when a lens is read, to fit
// the ghosts' polynomials (optics/ghost_fit.h), never per frame. No allocation.
//
// Frame: z along the axis towards the image, from the first surface's vertex;
// the light's rays enter along (0, sin theta, cos theta) (the meridional
// frame: the light lies in the y-z plane).
#pragma once

#include "optics/aperture.h"
#include "optics/lens.h"

// One route through the lens: the direct path (`first` = `second` = -1), or
// the ghost that reflects at `second`, then at `first` (first < second, neither
// the stop), then runs forward to the image plane, `imageDistance` mm after
// the last surface's vertex.
struct TraceRoute {
  int first, second;
  double wavelengthNm;
  double imageDistance;
};

// How the rims clip. With `clip` false nothing clips (every height is still
// recorded, and how far past its rim the ray went, see TraceResult::overRim).
struct TraceClips {
  bool clip;
  double rimScale;           // every surface's clear semi-diameter times this (1: as built)
  const IrisOpening* iris;   // the stop's opening (mm at the stop, its own frame); nullptr:
                             // the stop's clear semi-diameter times rimScale, round
  double azimuth;            // radians: the light's direction on the upright picture; the
                             // meridional +y is the direction azimuth + pi in the iris's
                             // frame (see TurnToIris)
};

enum class TraceFate {
  Landed,           // reached the image plane
  Clipped,          // outside a rim (at TraceResult::endedAt)
  Stopped,          // outside the iris's opening at a stop crossing
  TotalReflection,  // met total internal reflection where it should refract
  Missed,           // met no sphere ahead of it on the vertex's cap, or ran backwards at the end
};

// A route's sequence of meetings: at most every surface forward, twice more
// between the two reflections.
constexpr int kMaxTraceEvents = 3 * kMaxLensSurfaces;
constexpr int kMaxTraceStopCrossings = 3;

struct TraceResult {
  TraceFate fate;
  int endedAt;                   // the surface where the ray ended (-1 when it landed)
  double landingX, landingY;     // mm on the image plane (when Landed)
  double transmission;           // product of the two reflectances and of (1 - R) at every other
                                 // face met, at the ray's angles (so far, when it ended early)
  double reflectCos[2];          // the cosine of incidence at the two reflections, in the
  double reflectance[2];         // order met, and the reflectance there (1, 1 until met)
  int eventCount;                // meetings made (all the route's, when Landed)
  int surface[kMaxTraceEvents];  // the surface met at each meeting
  double x[kMaxTraceEvents], y[kMaxTraceEvents];  // the ray's height there, mm
  double margin[kMaxTraceEvents];  // 1 - (n1/n2)^2 sin^2 of the refraction there (1 when it
                                   // reflects or passes the stop): how far from total reflection
  int stopCrossings;
  double stopX[kMaxTraceStopCrossings], stopY[kMaxTraceStopCrossings];  // mm, meridional frame
  double overRim;                // the largest height over clear semi-diameter (unscaled) met
  double tirMargin;              // the least 1 - (n1/n2)^2 sin^2 of any refraction (negative:
                                 // total reflection), 1 when none
  double exitCos;                // the cosine of the landing ray's angle with the axis (when
                                 // Landed): near 0 it runs out sideways and lands far off
  // A ghost's ray where it leaves its second reflection (surface route.first),
  // what TraceTail takes: the point's x, y (mm), the reflected unit direction's
  // x, y, and the share of the light the faces after it pass, the product of
  // their (1 - R) (so far, when it ended early).
  double turnX, turnY, turnDirX, turnDirY;
  double tailTransmission;
};

// The number of meetings along `route` through `lens`.
int TraceEventCount(const Lens& lens, const TraceRoute& route);

// Traces the ray that crosses the plane z = 0 at (x, y) mm along the
// direction (0, sin theta, cos theta), tanTheta = tan theta (any sign), along
// `route`, with `clips`. The first surface is met wherever the line meets it
// (even behind the plane, for a concave front); every later one only ahead of
// the ray. Writes *result and returns its fate.
TraceFate TraceRay3d(const Lens& lens, const TraceRoute& route, const TraceClips& clips,
                     double x, double y, double tanTheta, TraceResult* result);

// A point of the meridional frame in the iris's own frame (the lens as it is
// held, upright like the picture), for a light at `azimuth` on the picture:
// turned by azimuth + pi/2, so that the meridional +y, the rays' sideways
// travel away from the light, becomes the direction azimuth + pi. (The image
// plane is the picture turned by a half turn, so the landing turns by
// azimuth - pi/2 onto the screen; the stop does not.)
void TurnToIris(double azimuth, double x, double y, double* irisX, double* irisY);

// One refracting face of a ray's tail (see TraceTail): a sphere of `radius`
// (0: flat) whose vertex lies at z = vertexZ, met from medium n1 into n2,
// eta = n1 / n2.
struct TailFace {
  double radius, vertexZ, eta;
};

// Follows a ray from point p (mm) along unit direction d (its z > 0) forward
// through faces[0..count), meeting each as TraceRay3d does (the nearest
// point ahead on the vertex-side cap) and refracting there, then to the plane
// z = imageZ: *landingX, *landingY. At each face, cosIn[k] is the cosine of
// incidence and margin[k] the Snell radicand 1 - eta^2 sin^2 i. Past total
// reflection (margin < 0) the ray goes on along the face (the refracted
// cosine taken as 0), so that the landing runs on continuously beyond the
// edge; a face it no longer meets is passed by, and a ray running within
// 3 degrees of the image plane is taken as leaving at z cosine kTailLeastCos
// (past the edge a ray may turn sideways or back: it lands no further than
// 20 times the plane's distance, so that a mesh's cells past the edge stay
// in the picture's neighbourhood). The least margin is returned.
constexpr double kTailLeastCos = 0.05;
double TraceTail(const TailFace* faces, int count, double imageZ, const double* p, const double* d,
                 double* landingX, double* landingY, double* cosIn, double* margin);

// The chief ray's entrance height: the y at which a ray along
// (0, sin theta, cos theta) at x = 0 crosses the stop at its centre, along
// the direct path, by the secant method. False when none is found (then *y is
// the last try).
bool FindChiefRay(const Lens& lens, double wavelengthNm, double tanTheta, double* y);
