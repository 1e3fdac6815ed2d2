#include "flare/ghost_mesh_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flare/flare_textures.h"
#include "optics/ghost_area.h"

namespace {

constexpr int kMaxVertices = (kMaxGhostGridCells + 1) * (kMaxGhostGridCells + 1);
constexpr int kMaxIndices = kMaxGhostGridCells * kMaxGhostGridCells * 6;
static_assert(kMaxVertices <= 65536, "indices fit 16 bits");

// A vertex's edge value is 1/2 plus its signed distance to the nearest edge
// in cells, scaled (optics/ghost_mesh.h), so its interpolation across a
// triangle is 1/2 on the edge itself, wherever in the cell that falls: the
// alpha test cuts there, and the edge follows the rim instead of the triangles.
constexpr float kEdgeWeight = kGhostEdgeWeight;

// The arrays of the one mesh being drawn: filled, drawn, then filled again
// for the next; scratch, so nothing to reset.
struct MeshArrays {
  float positions[kMaxVertices * 2];
  float colours[kMaxVertices * 4];
  float texCoords[kMaxVertices * 2];
  uint16_t indices[kMaxIndices];
};

MeshArrays& Arrays() {
  static MeshArrays arrays;
  return arrays;
}

float Lit(const GhostMeshVertex& v) { return v.irradiance * v.weight; }

// GhostScreenPoint with the turn's cosine and sine of the azimuth given.
void ScreenPoint(const GhostScreen& screen, double c, double s, double x, double y,
                 double* screenX, double* screenY) {
  // The turn by azimuth - pi/2 takes +y to (cos azimuth, sin azimuth).
  *screenX = screen.centreX + screen.pixelsPerMm * (x * s + y * c);
  *screenY = screen.centreY + screen.pixelsPerMm * (-x * c + y * s);
}

// The cell's two triangles into `indices` (a b on the lower row, c d above),
// along the diagonal whose ends lie further inside: b-c when its outer end
// is further in than a-d's. Triangles wholly outside the edge (every edge
// value at most the pass's cut) are left out.
int AddCell(const GhostMeshVertex* vertices, int a, int b, int c, int d, uint16_t* indices) {
  const bool alongBc = std::min(vertices[b].edge, vertices[c].edge) >
                       std::min(vertices[a].edge, vertices[d].edge);
  const int triangles[2][3] = {{a, b, alongBc ? c : d}, {alongBc ? b : a, d, c}};
  int count = 0;
  for (const auto& triangle : triangles) {
    if (vertices[triangle[0]].edge <= kEdgeWeight && vertices[triangle[1]].edge <= kEdgeWeight &&
        vertices[triangle[2]].edge <= kEdgeWeight) {
      continue;
    }
    for (int corner : triangle) {
      indices[count++] = static_cast<uint16_t>(corner);
    }
  }
  return count;
}

// The vertex arrays of `mesh`.
void FillVertices(const GhostMesh& mesh, int channel, double brightness,
                  const GhostScreen& screen, const IrisOpening& iris) {
  MeshArrays& arrays = Arrays();
  const int count = mesh.side * mesh.side;
  const double c = std::cos(screen.azimuth), s = std::sin(screen.azimuth);
  for (int i = 0; i < count; ++i) {
    const GhostMeshVertex& v = mesh.vertices[i];
    double x = 0.0, y = 0.0;
    ScreenPoint(screen, c, s, v.x, v.y, &x, &y);
    arrays.positions[2 * i] = static_cast<float>(x);
    arrays.positions[2 * i + 1] = static_cast<float>(y);
    GhostTextureCoordinate(iris, v.stopX, v.stopY, &arrays.texCoords[2 * i], &arrays.texCoords[2 * i + 1]);
    const float level = static_cast<float>(std::min(1.0, Lit(v) * brightness));
    float* colour = &arrays.colours[4 * i];
    colour[0] = channel == 0 ? level : 0.0f;
    colour[1] = channel == 1 ? level : 0.0f;
    colour[2] = channel == 2 ? level : 0.0f;
    colour[3] = std::clamp(v.edge, 0.0f, 1.0f);  // for the alpha test: the edge
  }
}

int FillIndices(const GhostMesh& mesh) {
  uint16_t* indices = Arrays().indices;
  int count = 0;
  const int side = mesh.side;
  for (int row = 0; row + 1 < side; ++row) {
    for (int column = 0; column + 1 < side; ++column) {
      const int a = row * side + column;
      count += AddCell(mesh.vertices, a, a + 1, a + side, a + side + 1, indices + count);
    }
  }
  return count;
}

}  // namespace

void GhostScreenPoint(const GhostScreen& screen, double x, double y, double* screenX,
                      double* screenY) {
  ScreenPoint(screen, std::cos(screen.azimuth), std::sin(screen.azimuth), x, y, screenX, screenY);
}

double BrightestGhostVertex(const GhostMesh& mesh) {
  float brightest = 0.0f;
  const int count = mesh.side * mesh.side;
  for (int i = 0; i < count; ++i) {
    brightest = std::max(brightest, Lit(mesh.vertices[i]));
  }
  return brightest;
}

void GhostTextureCoordinate(const IrisOpening& iris, double stopX, double stopY, float* s,
                            float* t) {
  // The aperture texture draws the opening with its furthest reach at
  // kApertureCornerShare of its half-width (the housing's radius while the
  // blades' corners lie beyond it).
  const double share = 0.5 * kApertureCornerShare / OpeningExtent(iris);
  *s = static_cast<float>(0.5 + stopX * share);
  *t = static_cast<float>(0.5 + stopY * share);
}

int DrawGhostMesh(const GhostMesh& mesh, int channel, double brightness, const GhostScreen& screen,
                  const IrisOpening& iris) {
  if (mesh.empty || mesh.side < 2) {
    return 0;
  }
  FillVertices(mesh, channel, brightness, screen, iris);
  const int indices = FillIndices(mesh);
  if (indices == 0) {
    return 0;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  const MeshArrays& arrays = Arrays();
  glVertexPointer(2, GL_FLOAT, 0, arrays.positions);
  glColorPointer(4, GL_FLOAT, 0, arrays.colours);
  glTexCoordPointer(2, GL_FLOAT, 0, arrays.texCoords);
  glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, arrays.indices);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  return indices / 3;
}

void BeginGhostMeshPass() {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);  // the vertex colour holds the whole brightness
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, kEdgeWeight);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, viewport[2], 0.0, viewport[3], -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void EndGhostMeshPass() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}
