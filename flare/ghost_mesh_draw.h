// A lens's ghost drawn as its traced mesh (optics/ghost_mesh.h) in screen
// space: each grid vertex where its ray lands, lit by the irradiance its cell
// brings there, textured by where it crossed the iris. OpenGL 1.1 vertex
// arrays, blended additively by the flare's pass, both faces drawn (a fold
// turns triangles over). Nothing allocated.
#pragma once

#include "optics/aperture.h"
#include "optics/ghost_mesh.h"

// Where the image plane lies on screen this frame, in pixels of the flare's
// viewport (origin at its lower-left corner, +y up).
struct GhostScreen {
  double centreX, centreY;  // the view's centre: the lens's axis
  double pixelsPerMm;       // f_px / EFL_green: f_px the projection's focal length in pixels
  double azimuth;           // radians anticlockwise from +x: the light's direction from the centre
};

// The screen point of image-plane point (x, y) mm of the light's meridional
// frame (+y towards the light's image): the centre plus (x, y) * pixelsPerMm
// turned by azimuth - pi/2, so that +y points at the light (a turn, not a mirror).
void GhostScreenPoint(const GhostScreen& screen, double x, double y, double* screenX,
                      double* screenY);

// The brightest a mesh's vertex shows: irradiance times weight at its fullest.
double BrightestGhostVertex(const GhostMesh& mesh);

// The texture coordinate of a stop point (mm, in the iris's own frame) on the
// aperture texture, which draws the opening with its furthest reach
// (OpeningExtent: the corner radius, or the housing's while the corners lie
// beyond it) at kApertureCornerShare of its half-width: the opening in use
// fills the texture's opening, so the blades' edges fall on the texture's.
void GhostTextureCoordinate(const IrisOpening& iris, double stopX, double stopY, float* s,
                            float* t);

// Draws `mesh` (not empty) on the screen: vertex colour the channel's
// (kChannel order: red, green, blue) times irradiance x weight x `brightness`
// (the gain times the flare's intensity), the bound texture (the aperture's)
// at GhostTextureCoordinate. A vertex's edge value is 1/2 plus its signed
// distance to the nearest rim, in cells over 2 kGhostEdgeCells: the ghost is
// cut where the edge value interpolated across a triangle falls to 1/2, which
// is on the rim wherever it crosses the cell, so the edge follows the rim and
// shows no teeth of the grid; inside it the edge cells fade by the weight.
// Triangles wholly outside are left out, and each cell is split along the
// diagonal whose ends lie further inside.
// Expects the pass's state (BeginGhostMeshPass); leaves the client arrays off.
// Returns the triangles drawn.
int DrawGhostMesh(const GhostMesh& mesh, int channel, double brightness, const GhostScreen& screen,
                  const IrisOpening& iris);

// The pass's state: an orthographic projection over the current viewport in
// its pixels, the model-view the identity, face culling off, blending that
// adds the vertex colour (GL_ONE, GL_ONE) and the alpha test at the edge
// (all saved and restored by EndGhostMeshPass). Texturing and the depth test
// stay as the caller set them (the flare's additive sprites' state).
void BeginGhostMeshPass();
void EndGhostMeshPass();
