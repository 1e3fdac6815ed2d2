// A ghost's figures from dense sampling with the tests' exact trace: a grid
// of rays over the entrance, and from the rays that get through, its flux,
// centre, extent, histogram peak and the support it covers on the image plane.
// The same figures as the program's ghost dump, computed independently.
#ifndef GLARESCOPE_TESTS_OPTICS_EXACT_GHOSTS_H
#define GLARESCOPE_TESTS_OPTICS_EXACT_GHOSTS_H

#include <vector>

#include "optics/lens.h"
#include "tests/optics/exact_trace.h"

namespace trace {

constexpr int kGreenChannel = 1;
constexpr int kHistogramSide = 64;
constexpr double kViewFocalPixels = 300.0 / 0.41421356237309503;  // 300 / tan 22.5 deg

// A lens's own figures, in green: focal length, back focal distance, the
// full aperture's entrance pupil radius and f-number, and the demo view's
// scale (pixels per mm on the image plane).
struct LensFigures {
  double efl, bfd, pupilRadius, fullFNumber, pixelsPerMm;
};
LensFigures FiguresOf(const Lens& lens);

// The ghosts' paths of `lens`: every pair of faces other than the stop, the
// later one reflecting first.
std::vector<Path> GhostPaths(const Lens& lens);

// A setup for one channel at f-number `fnumber` (clamped at the full
// aperture): the lens's iris closed to the area ratio (N_full / N)^2, turned
// by `irisTurn` (see TraceSetup), the image plane at the green paraxial focus.
TraceSetup ChannelSetup(const Lens& lens, int channel, double fnumber, double irisTurn = 0.0);

// Rays on a side x side grid of entrance points at the centres of the cells
// of a square box (x0, y0 its low corner, `step` a cell's side), row by row
// from the lowest y. The box is the square of every entrance point whose ray
// can meet the front surface inside its rim, narrowed to the survivors of a
// 64 x 64 coarse pass (with a coarse cell's margin).
struct GhostGrid {
  double x0, y0, step;
  int side;
  std::vector<TracedRay> rays;
  const TracedRay& At(int i, int j) const { return rays[j * side + i]; }
};
GhostGrid TraceGhostGrid(const TraceSetup& setup, Path path, double theta, int side);

// The dump's figures. Each kept ray stands for its cell's entrance area.
struct GhostStats {
  bool lit;           // any ray kept
  int rays;           // kept
  double flux;        // sum of T dA over pi r_EP^2
  double centre[2];   // mean landing (x, y), each ray weighted by its flux T dA: the mean
                      // of rays each carrying the same flux, as the dump defines it
  double extent[4];   // x min, x max, y min, y max
  double peak;        // the fullest of 64 x 64 bins over the extent, over the lit bins' mean
  double peakAt[2];   // the fullest bin's centre
  double binSize[2];  // a bin's width and height
  std::vector<int> bins;  // the 64 x 64 histogram's ray counts, row by row from the lowest y
};

// Whether histogram bin (i, j) ties with the fullest: its count is short of
// the fullest's by at most the fullest's counting error. On a regular grid of
// rays a bin holding n of them gains or loses a row or column (about sqrt n
// rays) as its edge passes across the grid, so bins within sqrt n of the
// fullest are as full as it, as far as the sampling can tell.
bool TiesWithFullest(const GhostStats& stats, int i, int j);
GhostStats StatsOf(const GhostGrid& grid, double pupilRadius);

// A square raster of the image plane, for comparing supports.
struct ImageMask {
  double x0, y0, cell;
  int side;
  std::vector<unsigned char> on;
};
ImageMask EmptyMask(double xMin, double xMax, double yMin, double yMax, int side);

// Marks the cells of `mask` whose centres fall in the support of a traced
// grid: each kept ray's own entrance cell (the area its flux stands for)
// carried onto the image plane by the landing's local linear map there
// (differences to its kept neighbours), as two triangles either way round
// (folds turn them over). Unlike the cells between kept rays, this reaches
// the half cell past the last kept ray where, on average, the true edge lies.
void MarkGrid(const GhostGrid& grid, ImageMask* mask);

// The same for a grid whose corners all land but carry weights (0..1), each
// cell split into two triangles along the diagonal whose dimmer end weighs
// more (as the meshes are drawn): marks
// the cells' points where the weight, interpolated across each triangle, is
// at least `threshold` and, when `iris` is given, the stop point (stopXs,
// stopYs) interpolated there lies inside its opening (as a texture of the
// opening looked up at the interpolated coordinate would show it).
struct WeightedCells {
  const double *xs, *ys, *weights;
  const double *stopXs, *stopYs;  // null: no opening test
  const Iris* iris;
  int side;
};
void MarkWeightedCells(const WeightedCells& cells, double threshold, ImageMask* mask);

// Intersection over union of two masks of the same raster (1 when both empty).
double Overlap(const ImageMask& a, const ImageMask& b);

}  // namespace trace

#endif  // GLARESCOPE_TESTS_OPTICS_EXACT_GHOSTS_H
