// An exact sequential trace of skew rays through a lens's real spheres, for
// the tests: written from the physics alone, so that it can judge the
// program's ghosts. It shares no code with the program's optics; of the
// program it reads only the lens's data (optics/lens.h). A boundary test
// (tests/boundary) keeps it so.
//
// Frame: z along the axis towards the image, from the first surface's vertex;
// the light's rays enter along (0, sin theta, cos theta) through entrance
// points (x, y) on the plane z = 0 tangent to the first vertex. What a ray
// meets, in order:
// - each surface where its line meets the sphere ahead of it (s > 0) on the
//   cap on the vertex's side of the centre; no such meeting loses the ray;
// - the surface's clear semi-diameter, which clips it (every surface);
// - at the stop, each time it crosses, the iris's opening (exact_iris.h);
// - Snell's law in vector form, where total internal reflection ends it,
//   or, at a ghost's two reflecting faces, the mirror law;
// - its transmission: the reflectance (mean of s and p, a single-layer
//   coating's thin film included) at each reflecting face and (1 - R) at
//   every other face it crosses, each at the ray's own angle of incidence.
#ifndef GLARESCOPE_TESTS_OPTICS_EXACT_TRACE_H
#define GLARESCOPE_TESTS_OPTICS_EXACT_TRACE_H

#include "optics/lens.h"
#include "tests/optics/exact_iris.h"

namespace trace {

struct Vec3 {
  double x, y, z;
};

// A ray: a point and a unit direction.
struct Ray {
  Vec3 at, dir;
};

// How a ray ends. Missed: no meeting ahead of it on a surface's vertex-side
// cap (or it leaves the lens backwards); Clipped: outside a clear
// semi-diameter; Stopped: outside the iris's opening.
enum class Fate { Kept, Missed, Clipped, Stopped, TotalReflection };

// A ghost's path: reflected first at `back`, then at `front` (surface indices
// from 0, the stop counted, front < back). kDirect is the light's own path.
struct Path {
  int back, front;
};
constexpr Path kDirect = {-1, -1};

// The wavelengths of the red, green and blue channels, nm.
constexpr double kChannelNm[3] = {650.0, 550.0, 450.0};
constexpr double kDLineNm = 587.6;

// The index at `wavelengthNm` of a medium given by its d-line index and Abbe
// number: a Cauchy law n = A + B / lambda^2 through n_d with
// n_F - n_C = (n_d - 1) / V (F 486.1 nm, C 656.3 nm). abbe 0 gives n_d.
double TraceIndex(double indexD, double abbe, double wavelengthNm);

// Snell's law in vector form: unit `dir` meets a face of unit normal `normal`
// (either orientation) from index n1 into n2. False at total internal
// reflection; otherwise *out is the refracted unit direction and *cosIn the
// cosine of the angle of incidence.
bool Refract(Vec3 dir, Vec3 normal, double n1, double n2, Vec3* out, double* cosIn);

// The mirror image of `dir` about a face of unit normal `normal`.
Vec3 Reflect(Vec3 dir, Vec3 normal);

// Unpolarised reflectance (the mean of Rs and Rp) of a bare face from index
// n1 into n2 at incidence cosine `cosIn`; 1 beyond the critical angle.
double FresnelReflectance(double n1, double n2, double cosIn);

// The same for a face carrying one thin layer (index `layerIndex`, a quarter
// wave thick at `designNm` at normal incidence), seen at `wavelengthNm`: the
// two interfaces' amplitudes summed with the layer's phase at its own angle.
double CoatedReflectance(double n1, double n2, double cosIn, double layerIndex, double designNm,
                         double wavelengthNm);

// One wavelength's view of a lens: its vertices, its media's indices, the
// iris at the stop and the image plane.
struct TraceSetup {
  Lens lens;
  double wavelengthNm;
  double vertexZ[kMaxLensSurfaces];
  double index[kMaxLensSurfaces + 1];  // index[k]: the medium before surface k (0: air)
  int stop;                            // the stop's surface, -1 for none
  Iris iris;                           // housingRadius 0: the stop does not clip
  double irisTurn;  // radians: a stop crossing (x, y) of the meridional frame is turned by
                    // this anticlockwise into the iris's own frame before the opening test
  bool clipRims;    // false: no clear semi-diameter clips except the front one's
  double imageZ;    // the image plane, on the axis from the first vertex
};

// A setup at `wavelengthNm` with the stop fully open (a round opening of
// the stop's semi-diameter: set `iris` for another), every rim clipping, the
// image plane at the paraxial focus of `focusNm`.
TraceSetup MakeSetup(const Lens& lens, double wavelengthNm, double focusNm);

// Where a ray meets surface `k` of `setup` ahead of it, on the vertex-side
// cap (or the vertex plane when flat), and the unit normal there. False
// when there is no such meeting.
bool Intersect(const TraceSetup& setup, int k, const Ray& ray, Vec3* hit, Vec3* normal);

constexpr int kMaxStopCrossings = 4;

// One traced ray.
struct TracedRay {
  Fate fate;
  int lostAt;           // the surface where it ended, -1 when kept
  double transmission;  // the product of its faces' R and (1 - R); 0 unless kept
  Vec3 landing;         // on the image plane (kept rays)
  Ray out;              // after the last surface (kept rays)
  int stopCount;        // stop crossings met, in the meridional frame:
  double stopX[kMaxStopCrossings], stopY[kMaxStopCrossings];
};

// Traces the ray of the light at `theta` (radians, in the y-z plane)
// through entrance point (x, y) along `path`.
TracedRay TraceRay(const TraceSetup& setup, Path path, double x, double y, double theta);

// The same for any starting ray (its point in front of the first surface).
TracedRay TraceFrom(const TraceSetup& setup, Path path, Ray start);

// The lens's paraxial focus at `wavelengthNm` from a ray of 1e-4 mm: its
// focal length and back focal distance (after the last vertex), and the
// entrance pupil's radius at full aperture (the stop's semi-diameter over
// the stop's height per entrance height).
struct TracedFocus {
  double efl, bfd, pupilRadius;
};
TracedFocus TraceFocus(const Lens& lens, double wavelengthNm);

// The entrance height (x = 0) whose ray at `theta` crosses the stop's centre,
// by secant steps with no clipping; and the height at which that ray lands
// (the light's own image), NaN when it does not land.
double ChiefEntrance(const TraceSetup& setup, double theta);
double ChiefImageY(const TraceSetup& setup, double theta);

}  // namespace trace

#endif  // GLARESCOPE_TESTS_OPTICS_EXACT_TRACE_H
