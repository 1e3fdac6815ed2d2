// The area a ghost's mesh lights on the image plane, each point counted once
// however many layers a fold lays over it: what its drawn flux spreads over
// on screen, so its flux over this area is the mean level it shows there.
#pragma once

#include "optics/ghost_mesh.h"

// The edge value past which a mesh's drawing lights a point (the edge value
// is 1/2 plus the signed distance to the nearest edge, scaled; see ghost_mesh.h).
constexpr float kGhostEdgeWeight = 0.5f;

// The box (mm: x min, x max, y min, y max, on the image plane) of the
// triangles of `mesh` that have a corner past kGhostEdgeWeight: every point
// the drawing can light lies in it. All zero for an empty mesh.
void GhostLitExtent(const GhostMesh& mesh, double* extent);

// The raster a lit area is counted on: kGhostAreaBins a side from (x0, y0)
// mm in steps of `bin`, over an extent's larger side; `lit` marks the bins
// whose centres a drawing lights. Large: keep it static.
constexpr int kGhostAreaBins = 64;
struct GhostLitRaster {
  double x0, y0, bin;
  bool lit[kGhostAreaBins * kGhostAreaBins];
};

// Clears `raster` over `extent` (as above); a degenerate extent leaves it
// with no bins that can be lit.
void StartGhostLitRaster(const double* extent, GhostLitRaster* raster);

// Marks the bins of `raster` that the drawing of `mesh` lights: a bin's
// centre lies in one of the mesh's triangles, the edge value interpolated there
// is past kGhostEdgeWeight and the stop point interpolated there (as the
// texture coordinate is) lies inside the mesh's opening, which the aperture
// texture cuts and the edge values leave to it. Marks add up over calls, so the
// parts of a split ghost, marked in turn, count each point once.
void MarkGhostLitRaster(const GhostMesh& mesh, GhostLitRaster* raster);

// The area (mm^2) of the bins of `raster` marked so far.
double GhostLitRasterArea(const GhostLitRaster& raster);

// The area (mm^2) of the points inside `extent` that the drawing of `mesh`
// alone lights (the three above on one mesh). No allocation.
double GhostLitArea(const GhostMesh& mesh, const double* extent);

// The mean irradiance `mesh` shows over its lit area (GhostLitArea over
// GhostLitExtent), in units of the light's irradiance on the entrance plane:
// its flux times the full entrance pupil's area (pi pupilRadius^2) over that
// area. 0 for an empty mesh.
double GhostScreenMeanIrradiance(const GhostMesh& mesh, double pupilRadius);
