// A ghost as a mesh, per frame: the fits of optics/ghost_fit.h collapsed at
// the light's angle, a grid laid over the entrance points whose rays pass
// every stop crossing and rim, each vertex carried to where its ray lands with
// the irradiance its cell brings there. No GL, no allocation.
//
// For MESH (drawing): a vertex's (x, y) is in mm on the image plane in the
// light's meridional frame, +y towards the light's image. On screen turn it by
// azimuth - pi/2 (so +y points from the view's centre towards the light) and
// scale by f_px / EFL_green. Its (stopX, stopY) is already in the iris's own
// frame (see TurnToIris: the lens as held, which the picture shows upright) (mm at the stop): texture coordinate = 0.5 + stop / (2 * fullRadius)
// for a texture whose full opening fills it. Multiply irradiance by weight
// and by the gain; cut where the edge value interpolated across a triangle
// falls to 1/2; draw both faces (folds turn triangles over).
#pragma once

#include "optics/aperture.h"
#include "optics/ghost_fit.h"

struct GhostFrameInput {
  double tanTheta;     // >= 0
  double azimuth;      // radians: the light's direction on screen, for turning the stop
                       // coordinates back into the iris's own frame
  IrisOpening iris;    // at the f-number in use, in mm at the stop
  double pixelsPerMm;  // f_px / EFL_green: chooses the grid size (16..32 cells a side)
};

constexpr int kMinGhostGridCells = 16;
constexpr double kGhostEdgeCells = 2.0;  // a vertex's edge value reaches 0 or 1 this many cells out
constexpr int kMaxGhostGridCells = 32;

struct GhostMeshVertex {
  float x, y;          // mm on the image plane, meridional frame, +y towards the light's image
  float stopX, stopY;  // mm at the limiting stop crossing, in the iris's own frame
  float irradiance;    // relative to the light's on the entrance plane, capped at 64 x the mean
  float weight;        // 0..1: 0 outside a rim or outside the opening at another crossing; edges fade
  float edge;          // 0..1: 1/2 + the signed distance inside the cut (rims and crossings but
                       // the limiting one) over 2 kGhostEdgeCells cells; the drawing cuts at 1/2
};

struct GhostMesh {
  int side;  // vertices a row (cells + 1); vertex (i, j) is vertices[j * side + i]
  GhostMeshVertex vertices[(kMaxGhostGridCells + 1) * (kMaxGhostGridCells + 1)];
  double flux;  // over the light's flux through the full-aperture entrance pupil (0: no ray)
  double meanIrradiance, peakIrradiance;  // over the lit area (weight and opening counted)
  int limitingCrossing;                   // the crossing whose opening is the texture
  IrisOpening opening;                    // that texture's opening (the frame's, mm at the stop)
  double entranceBox[4];                  // x min, x max, y min, y max of the grid, mm
  bool empty;
};

// One ghost and channel for this frame, or one part of it where its domain
// is split (see GhostPartCount: draw every part; part 0 of a split ghost
// holds the whole of it, both parts' fits meeting at the cut, and part 1 is
// empty); no allocation. Past the
// fits' reach (system.fadeTan .. maxTan) the irradiance and flux fade to 0,
// beyond it the mesh is empty. With `faintest` > 0 the mesh may also be left
// empty, unshaded, when no vertex's irradiance times weight can reach it
// (a bound found before the weights, which cost the most).
void BuildGhostMesh(const GhostFitSystem& system, int ghost, int channel,
                    const GhostFrameInput& input, GhostMesh* mesh, int part = 0,
                    double faintest = 0.0);

// The figures --print-ghosts shows, from the same fits and grid.
struct GhostFigures {
  double flux;              // as GhostMesh::flux
  double centreX, centreY;  // mm: the mean landing of its rays, each carrying the same flux
  double extent[4];         // mm: x min, x max, y min, y max of where its rays land
  double peak;              // the fullest bin over the mean of the lit bins, 64 x 64 over the extent
  bool empty;               // no ray: flux 0, the rest undefined
};

// Figures of ghost `ghost`, channel `channel` for `input`, every part
// counted; `scratch` is the mesh it builds on the way (large: keep it static),
// left as part 0's. No allocation.
void ComputeGhostFigures(const GhostFitSystem& system, int ghost, int channel,
                         const GhostFrameInput& input, GhostMesh* scratch, GhostFigures* figures);
