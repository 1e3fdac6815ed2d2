// The area a ghost's mesh lights on the image plane, each point counted once
// however many layers a fold lays over it: what its drawn flux spreads over
// on screen, so its flux over this area is the mean level it shows there.
#pragma once

#include "optics/ghost_mesh.h"

// The weight past which a mesh's drawing lights a point (the weight is 1/2
// plus the signed distance to the nearest edge in cells; see ghost_mesh.h).
constexpr float kGhostEdgeWeight = 0.5f;

// The box (mm: x min, x max, y min, y max, on the image plane) of the
// triangles of `mesh` that have a corner past kGhostEdgeWeight: every point
// the drawing can light lies in it. All zero for an empty mesh.
void GhostLitExtent(const GhostMesh& mesh, double* extent);

// The area (mm^2) of the points inside `extent` (as above) that the drawing
// of `mesh` lights, counted on a 64 x 64 raster over the extent's larger
// side: a point is lit where it lies in one of the mesh's triangles, the
// weight interpolated there is past kGhostEdgeWeight and the stop point
// interpolated there (as the texture coordinate is) lies inside the mesh's
// opening, which the aperture texture cuts and the weights leave to it.
// No allocation.
double GhostLitArea(const GhostMesh& mesh, const double* extent);

// The mean irradiance `mesh` shows over its lit area (GhostLitArea over
// GhostLitExtent), in units of the light's irradiance on the entrance plane:
// its flux times the full entrance pupil's area (pi pupilRadius^2) over that
// area. 0 for an empty mesh.
double GhostScreenMeanIrradiance(const GhostMesh& mesh, double pupilRadius);
