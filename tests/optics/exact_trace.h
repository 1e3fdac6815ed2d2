// An exact sequential ray trace through a lens's real spheres, for the tests:
// Snell's law in vector form in the meridional plane (z along the axis, y up),
// written on its own so that it can judge the paraxial ghosts. Nothing here
// comes from the program's lens maths; a lens is described by this file's own
// TraceSurface rows.
//
// Rays enter across the first surface's clear aperture, and no ray is clipped
// at a lens rim after that (the paraxial ghosts ignore rims too): a ray is lost
// only when it misses a sphere, meets total internal reflection, or crosses the
// stop outside its radius.
#ifndef GLARESCOPE_TESTS_OPTICS_EXACT_TRACE_H
#define GLARESCOPE_TESTS_OPTICS_EXACT_TRACE_H

#include <vector>

namespace trace {

struct TraceSurface {
  double radius;     // mm, 0 = flat; positive when the centre lies behind the vertex
  double thickness;  // mm from this vertex to the next
  double ior;        // index after the surface at the d line (587.6 nm)
  double abbe;       // Abbe number of the medium after it; 0 = none
  double diameter;   // clear aperture, mm: only the first surface's is used (the fan's width)
  bool stop;         // the aperture stop (a flat surface)
};
using TraceLens = std::vector<TraceSurface>;

struct Vec2 {
  double z, y;
};

// A ray: a point and a unit direction.
struct Ray {
  Vec2 at, dir;
};

enum class Fate { Kept, Missed, TotalReflection, Stopped };

// Two reflections, at `second` and then at `first` (surface indices,
// first < second); first = second = -1 is the direct path.
struct Path {
  int first, second;
};
constexpr Path kDirect = {-1, -1};

// What a trace needs besides the lens: one wavelength, the stop's radius and
// the image plane's distance after the last vertex.
struct TraceSetup {
  TraceLens lens;
  double wavelengthNm;
  double stopRadius;
  double imageDistance;
};

// The index at `wavelengthNm` of a medium given by its d-line index and Abbe
// number, from a Cauchy law n = A + B / lambda^2 through n_d with
// n_F - n_C = (n_d - 1) / V. abbe 0 (or an index of 1) gives n_d.
double TraceIndex(double indexD, double abbe, double wavelengthNm);

// Snell's law in vector form: `dir` (unit) meets a surface of unit normal
// `normal` (either orientation) going from index n1 into n2. False at total
// internal reflection; *out is the refracted unit direction otherwise.
bool Refract(Vec2 dir, Vec2 normal, double n1, double n2, Vec2* out);

// The mirror image of `dir` about a surface of unit normal `normal`.
Vec2 Reflect(Vec2 dir, Vec2 normal);

// Where `ray` meets surface `index` of `lens` (the sphere's cap around its
// vertex, or the vertex plane when flat) and the surface's unit normal there.
// False when the ray misses the sphere or meets only its far half.
bool Intersect(const TraceLens& lens, int index, const Ray& ray, Vec2* hit, Vec2* normal);

// The vertex's position on the axis of surface `index` (the first at 0).
double VertexZ(const TraceLens& lens, int index);

// Traces a ray entering at height `entranceHeight` on the first vertex's plane
// with direction angle `theta` (radians, tan theta = its slope) along `path`,
// through every surface, out past the last one (not to the image plane).
// *out is the ray after the last surface when the result is Fate::Kept.
// The stop's radius is checked at every crossing when `stopRadius` > 0.
Fate TraceThrough(const TraceLens& lens, double wavelengthNm, double stopRadius, Path path,
                  double entranceHeight, double theta, Ray* out);

// The heights at which that ray crosses the stop's plane, in order (at most
// `capacity` of them), with no stop radius applied; returns how many.
int TraceStopHeights(const TraceLens& lens, double wavelengthNm, Path path, double entranceHeight,
                     double theta, double* heights, int capacity);

// The same, carried on to the image plane: *height is where the ray lands.
Fate TraceToImage(const TraceSetup& setup, Path path, double entranceHeight, double theta,
                  double* height);

// The lens's focus for a light at infinity on the axis, from a ray of 1 um
// height: its focal length (entrance height over the outgoing slope's
// tangent) and where it crosses the axis, in mm after the last vertex.
struct TracedFocus {
  double efl;
  double bfd;
};
TracedFocus TraceFocus(const TraceLens& lens, double wavelengthNm);

// The stop radius that makes the lens `fnumber` at `wavelengthNm`: the
// entrance pupil EFL / (2 N) carried to the stop by a near-axis ray; never more
// than `fullStopRadius`.
double TraceStopRadius(const TraceLens& lens, double wavelengthNm, double fnumber,
                       double fullStopRadius);

// A setup for `lens` at `wavelengthNm` with the image plane at its own
// paraxial focus there and the stop radius for `fnumber` (at the d line).
TraceSetup MakeSetup(const TraceLens& lens, double wavelengthNm, double fnumber,
                     double fullStopRadius);

// The chief ray's image height for a light at `theta`: the direct ray that
// crosses the stop at its centre, carried to the image plane.
double ChiefImageHeight(const TraceSetup& setup, double theta);

// A fan of parallel rays at `theta` across the first surface's clear aperture
// (on its vertex plane), along `path`: the
// midpoint and half-spread of where the kept rays land. `followed` is false
// when no ray is kept; `totalReflections` counts the fan's rays lost to it.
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

}  // namespace trace

#endif  // GLARESCOPE_TESTS_OPTICS_EXACT_TRACE_H
