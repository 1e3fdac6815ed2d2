// A lens's ghost drawn as its traced mesh (optics/ghost_mesh.h) in screen
// space: each grid vertex where its ray lands, lit by the irradiance its cell
// brings there, textured by where it crossed the iris. OpenGL 1.1 vertex
// arrays, blended additively by the flare's pass, both faces drawn (a fold
// turns triangles over). The arrays are kept from frame to frame (see
// GhostMeshBatch): their storage grows to the largest frame's and stays.
#pragma once

#include <cstdint>
#include <vector>

#include "optics/aperture.h"
#include "optics/ghost_mesh.h"

// Half an 8-bit level: a ghost whose brightest vertex, times the gain and the
// flare's intensity, stays below it adds nothing to the frame; nor does a
// triangle whose corners all stay below it.
constexpr double kFaintestMeshLevel = 0.5 / 255.0;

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

// How far inside the opening, in texels of the aperture texture, a stop
// point lies when the texture is full (1) all about it: linear filtering
// reads the texels within one of the point, a texel wholly inside the
// opening is full, and the distance to a bowed or cornered edge is only
// estimated (OpeningEdgeDistance), hence the room to spare.
constexpr double kGhostClearTexels = 3.0;

// Meshes gathered into one set of vertex arrays: screen points, colours
// (RGBA), texture coordinates, and the triangles' corners in two lists, those
// that need the aperture texture and those whose stop points all lie well
// inside the opening, where the texture is full. Clearing keeps the storage,
// so a batch refilled no larger than before allocates nothing.
struct GhostMeshBatch {
  std::vector<float> positions, colours, texCoords;
  std::vector<uint32_t> indices;       // textured
  std::vector<uint32_t> plainIndices;  // the texture full at every point
};

void ClearGhostMeshBatch(GhostMeshBatch* batch);

// Room in `batch` for `meshes` meshes on the largest grid, with every one of
// their triangles, so that filling it with no more allocates nothing.
void ReserveGhostMeshBatch(int meshes, GhostMeshBatch* batch);

// Adds `mesh` to `batch` as it shows on the screen: vertex colour the
// channel's (kChannel order: red, green, blue) times irradiance x weight x
// `brightness` (the gain times the flare's intensity), clamped at 1, alpha
// the edge value; the texture coordinate GhostTextureCoordinate's. A
// vertex's edge value is 1/2 plus its signed distance to the nearest rim, in
// cells over 2 kGhostEdgeCells: the ghost is cut where the edge value
// interpolated across a triangle falls to 1/2, which is on the rim wherever
// it crosses the cell, so the edge follows the rim and shows no teeth of the
// grid; inside it the edge cells fade by the weight. Each cell is split
// along the diagonal whose ends lie further inside, and only the
// triangles that can change a pixel are kept: not those wholly outside the
// edge, nor those whose corners all stay under kFaintestMeshLevel, nor those
// wholly outside the viewport in force. Returns the triangles added; when
// none can show (or the mesh is empty), its vertices are not kept either.
int AddGhostMeshToBatch(const GhostMesh& mesh, int channel, double brightness,
                        const GhostScreen& screen, const IrisOpening& iris,
                        GhostMeshBatch* batch);

// Draws the batch: its textured triangles with the bound texture (the
// aperture's) as texturing stands, then the rest with texturing off, which
// shows the same pixels for less; two calls. Expects the pass's state
// (BeginGhostMeshPass); leaves texturing as it was and the client arrays off.
void DrawGhostMeshBatch(const GhostMeshBatch& batch);

// `mesh` alone, added to a batch of its own and drawn (AddGhostMeshToBatch,
// DrawGhostMeshBatch). Returns the triangles drawn.
int DrawGhostMesh(const GhostMesh& mesh, int channel, double brightness, const GhostScreen& screen,
                  const IrisOpening& iris);

// The pass's state: an orthographic projection over the current viewport in
// its pixels, the model-view the identity, face culling off, blending that
// adds the vertex colour (GL_ONE, GL_ONE) and the alpha test at the edge
// (all saved and restored by EndGhostMeshPass). Texturing and the depth test
// stay as the caller set them (the flare's additive sprites' state).
void BeginGhostMeshPass();
void EndGhostMeshPass();
