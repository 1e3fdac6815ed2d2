/*
 * Measures the area a mesh lights by sampling its triangles on a square raster, then turns the
 * mesh's flux into a mean over that area. The extent comes first, since it fixes the raster's
 * origin and bin size; clearing, marking and counting follow in that order. Several meshes can be
 * marked between one clearing and one count, provided the extent covers them all. The extent and
 * the marking split each grid cell along the same diagonal, so both see the same triangles.
 */
#include "optics/ghost_area.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kAreaBins = kGhostAreaBins;

// Marks the bins of `out` whose centres lie in triangle a b c of `mesh`
// where the drawing lights them: the edge value, interpolated (barycentric
// coordinates u, v), past the edge, and the stop point, interpolated as the
// texture coordinate is, inside the opening.
void MarkTriangle(const GhostMesh& mesh, int a, int b, int c, GhostLitRaster* out) {
  GhostLitRaster& raster = *out;
  const GhostMeshVertex& p = mesh.vertices[a];
  const GhostMeshVertex& q = mesh.vertices[b];
  const GhostMeshVertex& r = mesh.vertices[c];
  const double det = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
  // Skips triangles with no area, and NaN too, which fails the comparison. Either sign of det
  // passes: dividing by it below makes u and v independent of the winding.
  if (!(std::fabs(det) > 0.0)) {
    return;
  }
  const double bin = raster.bin;
  // Clamps to the raster. A triangle wholly outside leaves first above last (70 against 63, or 0
  // against -1), so the loops don't run.
  const auto bins = [bin](double low, double high, double origin, int* first, int* last) {
    *first = std::max(0, static_cast<int>(std::floor((low - origin) / bin)));
    *last = std::min(kAreaBins - 1, static_cast<int>(std::floor((high - origin) / bin)));
  };
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  bins(std::min({p.x, q.x, r.x}), std::max({p.x, q.x, r.x}), raster.x0, &i0, &i1);
  bins(std::min({p.y, q.y, r.y}), std::max({p.y, q.y, r.y}), raster.y0, &j0, &j1);
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      const double x = raster.x0 + (i + 0.5) * bin - p.x, y = raster.y0 + (j + 0.5) * bin - p.y;
      const double u = (x * (r.y - p.y) - (r.x - p.x) * y) / det;  // towards q
      const double v = ((q.x - p.x) * y - x * (q.y - p.y)) / det;  // towards r
      if (!(u >= 0.0 && v >= 0.0 && u + v <= 1.0)) {
        continue;
      }
      const double w = 1.0 - u - v;
      const double edge = w * p.edge + u * q.edge + v * r.edge;
      const double stopX = w * p.stopX + u * q.stopX + v * r.stopX;
      const double stopY = w * p.stopY + u * q.stopY + v * r.stopY;
      if (edge > kGhostEdgeWeight && InsideOpening(mesh.opening, stopX, stopY)) {
        // Set, not added to, so a bin under several folded layers or on a shared triangle edge
        // still counts once.
        raster.lit[j * kAreaBins + i] = true;
      }
    }
  }
}

// Widens `extent` to the corners a b c when one of them is past the edge.
void TakeTriangle(const GhostMesh& mesh, int a, int b, int c, double* extent) {
  const GhostMeshVertex* corners[3] = {&mesh.vertices[a], &mesh.vertices[b], &mesh.vertices[c]};
  if (std::none_of(std::begin(corners), std::end(corners),
                   [](const GhostMeshVertex* v) { return v->edge > kGhostEdgeWeight; })) {
    return;
  }
  // Dim corners count too, because the interpolated edge value can stay past the threshold part of
  // the way towards them.
  for (const GhostMeshVertex* v : corners) {
    extent[0] = std::min(extent[0], double{v->x});
    extent[1] = std::max(extent[1], double{v->x});
    extent[2] = std::min(extent[2], double{v->y});
    extent[3] = std::max(extent[3], double{v->y});
  }
}

}  // namespace

void GhostLitExtent(const GhostMesh& mesh, double* extent) {
  extent[0] = extent[2] = HUGE_VAL;
  extent[1] = extent[3] = -HUGE_VAL;
  for (int j = 0; !mesh.empty && j + 1 < mesh.side; ++j) {
    for (int i = 0; i + 1 < mesh.side; ++i) {
      const int a = j * mesh.side + i, c = a + mesh.side;
      TakeTriangle(mesh, a, a + 1, c + 1, extent);
      TakeTriangle(mesh, a, c + 1, c, extent);
    }
  }
  // Still inverted when no triangle qualified; the box then collapses to zeros, which gives a bin
  // of 0.
  if (!(extent[0] <= extent[1] && extent[2] <= extent[3])) {
    std::fill(extent, extent + 4, 0.0);
  }
}

void StartGhostLitRaster(const double* extent, GhostLitRaster* raster) {
  std::fill(std::begin(raster->lit), std::end(raster->lit), false);
  const double span = std::max(extent[1] - extent[0], extent[3] - extent[2]);
  raster->x0 = extent[0];
  raster->y0 = extent[2];
  // The slight widening keeps the far edge in the last bin: 64 / 1.0001 is just under 64, so it
  // floors to 63.
  raster->bin = span > 0.0 ? span / kAreaBins * 1.0001 : 0.0;
}

void MarkGhostLitRaster(const GhostMesh& mesh, GhostLitRaster* raster) {
  if (mesh.empty || !(raster->bin > 0.0)) {
    return;
  }
  for (int j = 0; j + 1 < mesh.side; ++j) {
    for (int i = 0; i + 1 < mesh.side; ++i) {
      const int a = j * mesh.side + i, c = a + mesh.side;
      MarkTriangle(mesh, a, a + 1, c + 1, raster);
      MarkTriangle(mesh, a, c + 1, c, raster);
    }
  }
}

double GhostLitRasterArea(const GhostLitRaster& raster) {
  return static_cast<double>(std::count(std::begin(raster.lit), std::end(raster.lit), true)) *
         raster.bin * raster.bin;
}

double GhostLitArea(const GhostMesh& mesh, const double* extent) {
  // Shared by every call and cleared at the start of each, so calls must not overlap.
  static GhostLitRaster raster;
  StartGhostLitRaster(extent, &raster);
  MarkGhostLitRaster(mesh, &raster);
  return GhostLitRasterArea(raster);
}

double GhostScreenMeanIrradiance(const GhostMesh& mesh, double pupilRadius) {
  double extent[4];
  GhostLitExtent(mesh, extent);
  const double area = GhostLitArea(mesh, extent);
  // With flux 0.5, pupil radius 2 and a lit area of pi, the mean is 0.5 * 4 pi / pi = 2. The area
  // is 0 when no bin centre is lit.
  return area > 0.0 ? mesh.flux * kPi * pupilRadius * pupilRadius / area : 0.0;
}
