#include "flare/ghost_mesh_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flare/flare_textures.h"
#include "optics/ghost_area.h"

namespace {

// A vertex's edge value is 1/2 plus its signed distance to the nearest edge
// in cells, scaled (optics/ghost_mesh.h), so its interpolation across a
// triangle is 1/2 on the edge itself, wherever in the cell that falls: the
// alpha test cuts there, and the edge follows the rim instead of the triangles.
constexpr float kEdgeWeight = kGhostEdgeWeight;

float Lit(const GhostMeshVertex& v) { return v.irradiance * v.weight; }

// GhostScreenPoint with the turn's cosine and sine of the azimuth given.
void ScreenPoint(const GhostScreen& screen, double c, double s, double x, double y,
                 double* screenX, double* screenY) {
  // The turn by azimuth - pi/2 takes +y to (cos azimuth, sin azimuth).
  *screenX = screen.centreX + screen.pixelsPerMm * (x * s + y * c);
  *screenY = screen.centreY + screen.pixelsPerMm * (-x * c + y * s);
}

// What decides whether a triangle can show and whether it needs the texture:
// the viewport's size in pixels and, per vertex of the mesh being added, its
// screen point, its level in its channel and whether its stop point lies
// kGhostClearTexels inside the opening.
struct Visibility {
  double width, height;
  const float* positions;  // 2 a vertex
  const float* levels;     // 4 a vertex: the colour, its channel's entry the level
  const bool* clear;       // 1 a vertex
  int channel;
};

// Whether triangle (a, b, c) of the mesh being added can change a pixel:
// some corner lies inside the edge (edge value past the pass's cut), some
// corner's level reaches half an 8-bit level (the colour is interpolated
// across the triangle and the texture only dims it, so below that at every
// corner it rounds to nothing at every pixel), and its screen box meets the
// viewport.
bool CanShow(const GhostMeshVertex* vertices, const Visibility& seen, const int* corners) {
  bool inside = false, bright = false;
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (int k = 0; k < 3; ++k) {
    const int corner = corners[k];
    inside = inside || vertices[corner].edge > kEdgeWeight;
    bright = bright || seen.levels[4 * corner + seen.channel] >= kFaintestMeshLevel;
    const double x = seen.positions[2 * corner], y = seen.positions[2 * corner + 1];
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  return inside && bright && x1 >= 0.0 && x0 <= seen.width && y1 >= 0.0 && y0 <= seen.height;
}

// The triangles of one mesh being added, numbered from `base`: those that
// need the texture and those whose corners all lie clear inside the opening,
// where the texture is full. The opening is convex, so every point of such a
// triangle's stop points lies as far inside as its least corner.
struct CellOutput {
  uint32_t base;
  uint32_t* textured;
  uint32_t* plain;
  int texturedCount, plainCount;
};

// The cell's triangles that can show (CanShow) into `out` (a b on the lower
// row, c d above), split along the diagonal whose ends lie further inside:
// b-c when its outer end is further in than a-d's.
void AddCell(const GhostMeshVertex* vertices, const Visibility& seen, int a, int b, int c, int d,
             CellOutput* out) {
  const bool alongBc = std::min(vertices[b].edge, vertices[c].edge) >
                       std::min(vertices[a].edge, vertices[d].edge);
  const int triangles[2][3] = {{a, b, alongBc ? c : d}, {alongBc ? b : a, d, c}};
  for (const auto& triangle : triangles) {
    if (!CanShow(vertices, seen, triangle)) {
      continue;
    }
    const bool plain = seen.clear[triangle[0]] && seen.clear[triangle[1]] && seen.clear[triangle[2]];
    uint32_t* indices = plain ? out->plain + out->plainCount : out->textured + out->texturedCount;
    for (int corner : triangle) {
      *indices++ = out->base + static_cast<uint32_t>(corner);
    }
    (plain ? out->plainCount : out->texturedCount) += 3;
  }
}

// Per vertex of the mesh being added: whether its stop point lies
// kGhostClearTexels inside the opening. Scratch, filled for each mesh.
bool* ClearOfTheEdge() {
  static bool clear[(kMaxGhostGridCells + 1) * (kMaxGhostGridCells + 1)];
  return clear;
}

// The vertex arrays of `mesh`, from vertex `first` of the batch on, and
// ClearOfTheEdge() for its vertices.
void FillVertices(const GhostMesh& mesh, int channel, double brightness,
                  const GhostScreen& screen, const IrisOpening& iris, size_t first,
                  GhostMeshBatch* batch) {
  const int count = mesh.side * mesh.side;
  const double c = std::cos(screen.azimuth), s = std::sin(screen.azimuth);
  // A texel in mm at the stop: the texture draws the opening's extent at
  // kApertureCornerShare of its half-width.
  const double texel = OpeningExtent(iris) / (0.5 * kApertureTextureSide * kApertureCornerShare);
  float* positions = &batch->positions[2 * first];
  float* texCoords = &batch->texCoords[2 * first];
  float* colours = &batch->colours[4 * first];
  bool* clear = ClearOfTheEdge();
  for (int i = 0; i < count; ++i) {
    const GhostMeshVertex& v = mesh.vertices[i];
    double x = 0.0, y = 0.0;
    ScreenPoint(screen, c, s, v.x, v.y, &x, &y);
    positions[2 * i] = static_cast<float>(x);
    positions[2 * i + 1] = static_cast<float>(y);
    GhostTextureCoordinate(iris, v.stopX, v.stopY, &texCoords[2 * i], &texCoords[2 * i + 1]);
    clear[i] = OpeningEdgeDistance(iris, v.stopX, v.stopY) <= -kGhostClearTexels * texel;
    const float level = static_cast<float>(std::min(1.0, Lit(v) * brightness));
    float* colour = &colours[4 * i];
    colour[0] = channel == 0 ? level : 0.0f;
    colour[1] = channel == 1 ? level : 0.0f;
    colour[2] = channel == 2 ? level : 0.0f;
    colour[3] = std::clamp(v.edge, 0.0f, 1.0f);  // for the alpha test: the edge
  }
}

// The triangles of `mesh` that can show, its vertices the batch's from
// `first` on, appended to the batch's index lists; returns how many indices.
int FillIndices(const GhostMesh& mesh, const Visibility& seen, size_t first,
                GhostMeshBatch* batch) {
  const size_t textured = batch->indices.size(), plain = batch->plainIndices.size();
  const int side = mesh.side;
  const size_t most = static_cast<size_t>(6 * (side - 1) * (side - 1));
  batch->indices.resize(textured + most);
  batch->plainIndices.resize(plain + most);
  CellOutput out = {static_cast<uint32_t>(first), &batch->indices[textured],
                    &batch->plainIndices[plain], 0, 0};
  for (int row = 0; row + 1 < side; ++row) {
    for (int column = 0; column + 1 < side; ++column) {
      const int a = row * side + column;
      AddCell(mesh.vertices, seen, a, a + 1, a + side, a + side + 1, &out);
    }
  }
  batch->indices.resize(textured + static_cast<size_t>(out.texturedCount));
  batch->plainIndices.resize(plain + static_cast<size_t>(out.plainCount));
  return out.texturedCount + out.plainCount;
}

// The batch DrawGhostMesh draws its one mesh from: scratch, emptied first.
GhostMeshBatch& ScratchBatch() {
  static GhostMeshBatch batch;
  return batch;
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

void ClearGhostMeshBatch(GhostMeshBatch* batch) {
  batch->positions.clear();
  batch->colours.clear();
  batch->texCoords.clear();
  batch->indices.clear();
  batch->plainIndices.clear();
}

void ReserveGhostMeshBatch(int meshes, GhostMeshBatch* batch) {
  constexpr size_t kVertices = (kMaxGhostGridCells + 1) * (kMaxGhostGridCells + 1);
  constexpr size_t kCorners = 6 * kMaxGhostGridCells * kMaxGhostGridCells;
  const size_t count = static_cast<size_t>(std::max(meshes, 0));
  batch->positions.reserve(2 * kVertices * count);
  batch->texCoords.reserve(2 * kVertices * count);
  batch->colours.reserve(4 * kVertices * count);
  // Each list takes a mesh's every corner before it is cut back to its own.
  batch->indices.reserve(kCorners * (count + 1));
  batch->plainIndices.reserve(kCorners * (count + 1));
}

int AddGhostMeshToBatch(const GhostMesh& mesh, int channel, double brightness,
                        const GhostScreen& screen, const IrisOpening& iris,
                        GhostMeshBatch* batch) {
  if (mesh.empty || mesh.side < 2) {
    return 0;
  }
  const size_t first = batch->positions.size() / 2;
  const size_t count = static_cast<size_t>(mesh.side * mesh.side);
  batch->positions.resize(2 * (first + count));
  batch->texCoords.resize(2 * (first + count));
  batch->colours.resize(4 * (first + count));
  FillVertices(mesh, channel, brightness, screen, iris, first, batch);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const Visibility seen = {static_cast<double>(viewport[2]), static_cast<double>(viewport[3]),
                           &batch->positions[2 * first], &batch->colours[4 * first],
                           ClearOfTheEdge(), channel};
  const int indices = FillIndices(mesh, seen, first, batch);
  if (indices == 0) {  // nothing shows: its vertices go again
    batch->positions.resize(2 * first);
    batch->texCoords.resize(2 * first);
    batch->colours.resize(4 * first);
  }
  return indices / 3;
}

void DrawGhostMeshBatch(const GhostMeshBatch& batch) {
  if (batch.indices.empty() && batch.plainIndices.empty()) {
    return;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, batch.positions.data());
  glColorPointer(4, GL_FLOAT, 0, batch.colours.data());
  glTexCoordPointer(2, GL_FLOAT, 0, batch.texCoords.data());
  if (!batch.indices.empty()) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_INT,
                   batch.indices.data());
  }
  // Where the texture is full it would multiply by 1: the same pixels
  // without its lookups, which are most of a fragment's cost on llvmpipe.
  const bool textured = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
  glDisable(GL_TEXTURE_2D);
  if (!batch.plainIndices.empty()) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.plainIndices.size()),
                   GL_UNSIGNED_INT, batch.plainIndices.data());
  }
  if (textured) {
    glEnable(GL_TEXTURE_2D);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

int DrawGhostMesh(const GhostMesh& mesh, int channel, double brightness, const GhostScreen& screen,
                  const IrisOpening& iris) {
  GhostMeshBatch& batch = ScratchBatch();
  ClearGhostMeshBatch(&batch);
  const int triangles = AddGhostMeshToBatch(mesh, channel, brightness, screen, iris, &batch);
  DrawGhostMeshBatch(batch);
  return triangles;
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
