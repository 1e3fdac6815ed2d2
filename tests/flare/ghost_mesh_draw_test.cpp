// A ghost's mesh on a real GL: where its vertices land on screen (turned
// towards the light, not mirrored), its colour, the iris's picture at the
// stop points with crisp blade edges, both faces of a fold, the faded edge
// split along the rim, and the pass's state left as it was.
#include "flare/ghost_mesh_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "flare/flare_textures.h"
#include "flare/lens_meshes.h"
#include "optics/aperture.h"
#include "tests/flare/flare_gl.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A side x side mesh over the image-plane rectangle x0..x1, y0..y1 mm; each
// vertex's stop point and weight from its (x, y).
using VertexRule = std::function<void(double x, double y, GhostMeshVertex* v)>;

const GhostMesh& MakeMesh(int side, double x0, double x1, double y0, double y1,
                          const VertexRule& rule) {
  static GhostMesh mesh;  // large: kept off the stack
  mesh = GhostMesh{};
  mesh.side = side;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      GhostMeshVertex& v = mesh.vertices[j * side + i];
      const double x = x0 + (x1 - x0) * i / (side - 1), y = y0 + (y1 - y0) * j / (side - 1);
      v = {static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
      rule(x, y, &v);
    }
  }
  mesh.empty = false;
  mesh.flux = 1.0;
  mesh.meanIrradiance = mesh.peakIrradiance = 1.0;
  return mesh;
}

void Uniform(double, double, GhostMeshVertex*) {}

// The aperture texture made anew for `shape` opened to `opening` (linear) of the full aperture.
void MakeApertureTexture(const ApertureShape& shape, double opening) {
  GLTextureName& name = FlareTextureGlName(FlareTexture::Aperture);
  if (name != 0) {
    glDeleteTextures(1, &name);
    name = 0;
  }
  g_FlareAperture = shape;
  g_FlareApertureOpening = opening;
  MakeFlareTextureWhenMissing(FlareTexture::Aperture);
}

// A round opening of radius 1 mm, wide open.
const IrisOpening kRoundIris = {{0, 0.0, 0.0}, 1.0, 1.0};

class GhostMeshDraw : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    glViewport(0, 0, 800, 600);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  }

  // Draws `mesh` in the pass, textured by `texture` (0: untextured).
  int Draw(const GhostMesh& mesh, int channel, double brightness, const GhostScreen& screen,
           const IrisOpening& iris = kRoundIris, GLuint texture = 0) {
    if (texture != 0) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    BeginGhostMeshPass();
    const int triangles = DrawGhostMesh(mesh, channel, brightness, screen, iris);
    EndGhostMeshPass();
    glDisable(GL_TEXTURE_2D);
    return triangles;
  }

  TestGlWindow m_Window;
};

// The screen's mapping computed here by hand: the light straight to the right
// (azimuth 0) takes the meridional +y to the screen's +x and +x to -y.
TEST_F(GhostMeshDraw, VerticesLandTurnedTowardsTheLight) {
  const GhostMesh& mesh = MakeMesh(17, 0.0, 1.0, 4.0, 6.0, Uniform);
  const GhostScreen right = {400.0, 300.0, 10.0, 0.0};
  EXPECT_GT(Draw(mesh, 1, 1.0, right), 0);
  BackBuffer frame = ReadBackBuffer();
  // x 0..1 mm -> screen y 300..290, y 4..6 mm -> screen x 440..460.
  EXPECT_EQ(frame.at(450, 295)[1], 255);
  EXPECT_EQ(frame.at(450, 295)[0] + frame.at(450, 295)[2], 0);  // green only
  EXPECT_EQ(frame.at(450, 305)[1], 0);  // a mirror would put it here
  EXPECT_EQ(frame.at(435, 295)[1], 0);
  EXPECT_EQ(frame.at(465, 295)[1], 0);

  // The light up and to the left, at 135 degrees: the ghost's centre (0.5, 5) mm turns with it.
  glClear(GL_COLOR_BUFFER_BIT);
  const GhostScreen upLeft = {400.0, 300.0, 10.0, 0.75 * kPi};
  Draw(mesh, 0, 1.0, upLeft);
  frame = ReadBackBuffer();
  const double c = std::cos(0.75 * kPi), s = std::sin(0.75 * kPi);
  const int x = static_cast<int>(std::lround(400 + 10 * (0.5 * s + 5 * c)));
  const int y = static_cast<int>(std::lround(300 + 10 * (-0.5 * c + 5 * s)));
  EXPECT_EQ(frame.at(x, y)[0], 255);
  EXPECT_EQ(frame.at(800 - x, y)[0], 0);
  double screenX = 0, screenY = 0;
  GhostScreenPoint(upLeft, 0.0, 1.0, &screenX, &screenY);  // +y points at the light
  EXPECT_NEAR(screenX, 400 + 10 * c, 1e-9);
  EXPECT_NEAR(screenY, 300 + 10 * s, 1e-9);
}

// Irradiance x weight x brightness, clamped at full; an edge value of 1/2 or
// less (outside the edge) draws nothing, whatever the weight.
TEST_F(GhostMeshDraw, ColourIsTheChannelsTimesIrradianceWeightAndBrightness) {
  const GhostScreen screen = {400.0, 300.0, 20.0, kPi / 2.0};
  const GhostMesh& mesh = MakeMesh(17, -2.0, 2.0, -2.0, 2.0, [](double, double, GhostMeshVertex* v) {
    v->irradiance = 0.8f;
    v->weight = 0.75f;
  });
  Draw(mesh, 2, 1.0, screen);
  const BackBuffer frame = ReadBackBuffer();
  EXPECT_NEAR(frame.at(400, 300)[2], 0.6 * 255, 1.5);
  EXPECT_EQ(frame.at(400, 300)[0] + frame.at(400, 300)[1], 0);
  glClear(GL_COLOR_BUFFER_BIT);
  Draw(mesh, 2, 10.0, screen);
  EXPECT_EQ(ReadBackBuffer().at(400, 300)[2], 255);
  glClear(GL_COLOR_BUFFER_BIT);
  const GhostMesh& dark = MakeMesh(9, -2.0, 2.0, -2.0, 2.0,
                                   [](double, double, GhostMeshVertex* v) { v->edge = 0.5f; });
  EXPECT_EQ(Draw(dark, 2, 1.0, screen), 0);
  EXPECT_EQ(ReadBackBuffer().at(400, 300)[2], 0);
}

// The stop points of a mesh laid 1:1 over the opening show the aperture
// texture's pentagon at the stop's corner radius, its flat edge sharp to a
// pixel or two however coarse the grid.
TEST_F(GhostMeshDraw, TheIrisPictureShowsAtTheStopPointsWithCrispBladeEdges) {
  g_FlareAperture = {5, 0.0, 0.0};  // a corner up, a flat edge down
  g_FlareApertureOpening = 0.5;      // one stop down: the bare pentagon
  MakeFlareTextureWhenMissing(FlareTexture::Aperture);
  const IrisOpening iris = {{5, 0.0, 0.0}, 3.0, 2.0};  // stopped down to a corner radius of 2 mm
  const GhostMesh& mesh = MakeMesh(17, -2.5, 2.5, -2.5, 2.5, [](double x, double y, GhostMeshVertex* v) {
    v->stopX = static_cast<float>(x);
    v->stopY = static_cast<float>(y);
  });
  const GhostScreen screen = {400.0, 300.0, 40.0, kPi / 2.0};  // 40 px a mm, the light up
  Draw(mesh, 1, 1.0, screen, iris, FlareTextureGlName(FlareTexture::Aperture));
  const BackBuffer frame = ReadBackBuffer();
  DumpBackBuffer("ghost_mesh_pentagon");
  // The flat edge lies cos 36 degrees of the corner radius below the centre: 64.7 px.
  const int edge = static_cast<int>(std::lround(300 - 40 * 2.0 * std::cos(kPi / 5)));
  EXPECT_GT(frame.at(400, edge + 2)[1], 200);
  EXPECT_LT(frame.at(400, edge - 2)[1], 30);
  EXPECT_GT(frame.at(400, 300 + 75)[1], 200);  // towards the corner, 80 px up
  EXPECT_LT(frame.at(400 + 70, 300 + 40)[1], 30);  // outside the edge beside the corner
  EXPECT_LT(frame.at(400, 300 - 90)[1], 30);  // past the texture's edge the iris is closed
}

// A fold turns triangles over: with face culling on before the pass, a mesh
// mirrored in x still draws, and the caller's culling comes back.
TEST_F(GhostMeshDraw, BothFacesDrawAndThePassLeavesTheCallersState) {
  glEnable(GL_CULL_FACE);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1.0f, 2.0f, 3.0f);
  float before[16], after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  const GhostScreen screen = {400.0, 300.0, 20.0, kPi / 2.0};
  const GhostMesh& mirrored = MakeMesh(9, 2.0, -2.0, -2.0, 2.0, Uniform);
  Draw(mirrored, 1, 1.0, screen);
  EXPECT_EQ(ReadBackBuffer().at(400, 300)[1], 255);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  EXPECT_EQ(GlInteger(GL_MATRIX_MODE), GL_MODELVIEW);
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(after[i], before[i]) << i;
  }
  glDisable(GL_CULL_FACE);
}

// One cell with its upper-right vertex unlit: split along the diagonal of
// the three lit ones, the cell's centre is fully lit (split the other way it
// would be half), and the cut runs across the corner's triangle halfway.
TEST_F(GhostMeshDraw, AnEdgeCellIsSplitAlongItsLitDiagonal) {
  const GhostScreen screen = {400.0, 300.0, 100.0, kPi / 2.0};
  const GhostMesh& cell = MakeMesh(2, -1.0, 1.0, -1.0, 1.0, [](double x, double y, GhostMeshVertex* v) {
    v->weight = v->edge = x > 0 && y > 0 ? 0.0f : 1.0f;
  });
  EXPECT_EQ(Draw(cell, 1, 1.0, screen), 2);
  const BackBuffer frame = ReadBackBuffer();
  EXPECT_GT(frame.at(399, 299)[1], 245);
  EXPECT_GT(frame.at(440, 340)[1], 100);  // the weight 0.6 inside the cut: lit
  EXPECT_EQ(frame.at(470, 370)[1], 0);    // the weight 0.3: cut
}

// A round ghost of radius 3 mm on a grid of 7.5-pixel cells (the meshes' own
// size), each vertex's edge value 1/2 plus its distance inside the rim in
// cells over the edge's ramp: the lit edge is the circle to a pixel or so in
// every direction, not the grid's steps or teeth.
TEST_F(GhostMeshDraw, TheEdgeFollowsTheRimNotTheGrid) {
  constexpr double kRadius = 3.0, kCell = 0.25, kPixelsPerMm = 30.0;
  const GhostMesh& disc = MakeMesh(33, -4.0, 4.0, -4.0, 4.0, [&](double x, double y, GhostMeshVertex* v) {
    const double inside = (kRadius - std::hypot(x, y)) / kCell;
    v->weight = static_cast<float>(std::clamp(0.5 + inside, 0.0, 1.0));
    v->edge = static_cast<float>(std::clamp(0.5 + 0.5 * inside / kGhostEdgeCells, 0.0, 1.0));
  });
  const GhostScreen screen = {400.0, 300.0, kPixelsPerMm, kPi / 2.0};
  Draw(disc, 1, 1.0, screen);
  const BackBuffer frame = ReadBackBuffer();
  DumpBackBuffer("ghost_mesh_round_edge");
  for (int step = 0; step < 48; ++step) {
    const double angle = 2.0 * kPi * step / 48;
    double reach = 0.0;  // the last lit pixel out from the centre along the ray
    for (double r = 0.0; r < 150.0; r += 0.25) {
      const int x = static_cast<int>(400 + r * std::cos(angle)), y = static_cast<int>(300 + r * std::sin(angle));
      if (frame.at(x, y)[1] > 0) {
        reach = r;
      }
    }
    EXPECT_NEAR(reach, kRadius * kPixelsPerMm, 1.5) << "at " << step * 7.5 << " degrees";
  }
}

// Only triangles that can change a pixel are drawn. A fragment under half an
// 8-bit level adds nothing to the frame (checked first on this GL, ten
// times over a background of 7 levels): a mesh whose every corner stays
// under it draws no triangle, one just over it draws them all and lifts the
// frame a level. A mesh off the viewport draws none; one across its edge
// only the triangles that reach inside.
TEST_F(GhostMeshDraw, OnlyTrianglesThatCanChangeAPixelAreDrawn) {
  constexpr float kLevel = 1.0f / 255.0f;
  glClearColor(7.0f * kLevel, 7.0f * kLevel, 7.0f * kLevel, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor3f(0.49f * kLevel, 0.49f * kLevel, 0.49f * kLevel);
  for (int layer = 0; layer < 10; ++layer) {
    glRecti(-1, -1, 1, 1);  // the whole viewport, under the identity matrices
  }
  EXPECT_EQ(ReadBackBuffer().at(400, 300)[1], 7);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

  constexpr int kAll = 2 * 16 * 16;
  const struct {
    const char* what;
    float level;
    double centreX;  // px: the mesh is 80 px across, at 20 px a mm
    int fewest, most;
    int x, green;  // a pixel on the middle row and its green there
  } kCases[] = {
      {"under half a level", 0.49f * kLevel, 400.0, 0, 0, 400, 0},
      {"just over half a level", 0.51f * kLevel, 400.0, kAll, kAll, 400, 1},
      {"left of the viewport", 1.0f, -41.0, 0, 0, 0, 0},
      {"across the viewport's left edge", 1.0f, 0.0, kAll / 2, kAll / 2 + 2 * 16, 10, 255},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    glClear(GL_COLOR_BUFFER_BIT);
    const float level = c.level;
    const GhostMesh& mesh = MakeMesh(17, -2.0, 2.0, -2.0, 2.0, [level](double, double, GhostMeshVertex* v) {
      v->irradiance = level;
    });
    const GhostScreen screen = {c.centreX, 300.0, 20.0, kPi / 2.0};
    const int triangles = Draw(mesh, 1, 1.0, screen);
    EXPECT_GE(triangles, c.fewest);
    EXPECT_LE(triangles, c.most);
    EXPECT_EQ(ReadBackBuffer().at(c.x, 300)[1], c.green);
  }
}

// Triangles whose stop points all lie kGhostClearTexels inside the opening
// are drawn without the texture, which would multiply them by 1: the
// aperture texture is full (255) at every texel its filter can read about a
// point that far inside, for round, straight-bladed, bowed and stopped-down
// irises; and the mesh of a pentagon's stop points lights the pixels of its
// plain cells as its textured cells light theirs where the texture is full.
TEST_F(GhostMeshDraw, WellInsideTheOpeningTheTextureIsFull) {
  const struct {
    const char* what;
    ApertureShape shape;
    double opening;
  } kIrises[] = {
      {"round, wide open", {0, 0.0, 0.0}, 1.0},
      {"six straight blades, two stops down", {6, 0.0, 0.0}, 0.25},
      {"seven bowed blades, a stop down", {7, 0.5, 10.0}, 0.5},
      {"five blades, four stops down", {5, 0.0, 0.0}, 1.0 / 16.0},
  };
  for (const auto& iris : kIrises) {
    SCOPED_TRACE(iris.what);
    MakeApertureTexture(iris.shape, iris.opening);
    const TextureImage image = ReadTexture(FlareTextureGlName(FlareTexture::Aperture));
    ASSERT_EQ(image.width, kApertureTextureSide);
    const IrisOpening opening = OpenIris(iris.shape, 1.0, iris.opening * iris.opening);
    const double texel = OpeningExtent(opening) / (0.5 * kApertureTextureSide * kApertureCornerShare);
    int full = 0;
    for (int t = 0; t < image.height; ++t) {
      for (int s = 0; s < image.width; ++s) {
        // The texel's centre at the stop, and the nearest point the filter reads it for.
        const double x = (s + 0.5 - 0.5 * image.width) * texel, y = (t + 0.5 - 0.5 * image.height) * texel;
        if (OpeningEdgeDistance(opening, x, y) <= -(kGhostClearTexels - 1.0) * texel) {
          ++full;
          ASSERT_EQ(image.rgb[3 * (t * image.width + s)], 255) << "texel " << s << ", " << t;
        }
      }
    }
    EXPECT_GT(full, 4);
  }

  MakeApertureTexture({5, 0.0, 0.0}, 0.5);
  const IrisOpening iris = OpenIris({5, 0.0, 0.0}, 3.0, 0.25);
  const GhostMesh& mesh = MakeMesh(17, -2.5, 2.5, -2.5, 2.5, [](double x, double y, GhostMeshVertex* v) {
    v->stopX = static_cast<float>(x);
    v->stopY = static_cast<float>(y);
    v->irradiance = 0.6f;
  });
  const GhostScreen screen = {400.0, 300.0, 40.0, kPi / 2.0};
  Draw(mesh, 1, 1.0, screen, iris, FlareTextureGlName(FlareTexture::Aperture));
  const BackBuffer frame = ReadBackBuffer();
  // The centre, in plain cells, and a point 0.2 mm (7 texels) inside the flat
  // edge below it, in the edge's textured cells.
  const double below = OpeningEdgeRadius(iris, -0.5 * kPi) - 0.2;
  const int y = static_cast<int>(std::lround(300 - 40 * below));
  EXPECT_NEAR(frame.at(400, 300)[1], 0.6 * 255, 1.0);
  EXPECT_EQ(frame.at(400, y)[1], frame.at(400, 300)[1]);
}

// The light's angle and direction against gluProject's window position of
// the light and the eye-space geometry, under the flare scene's projection
// and a turned view.
TEST_F(GhostMeshDraw, TheViewIsMeasuredWhereTheProjectionPutsTheLight) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 800.0 / 600.0, 1.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-7.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(12.0f, 0.0f, 1.0f, 0.0f);
  glTranslatef(1.0f, -2.0f, 3.0f);
  const Point3 light = P(-3.0f, 4.0f, -50.0f);
  double tanTheta = 0.0;
  GhostScreen screen{};
  ASSERT_TRUE(MeasureGhostView(light, 50.0, &tanTheta, &screen));
  double model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  double wx = 0, wy = 0, wz = 0;
  ASSERT_TRUE(gluProject(light.x, light.y, light.z, model, projection, viewport, &wx, &wy, &wz));
  EXPECT_NEAR(screen.azimuth, std::atan2(wy - 300.0, wx - 400.0), 1e-5);
  const double fPx = 300.0 / std::tan(22.5 * kPi / 180.0);
  EXPECT_NEAR(std::hypot(wx - 400.0, wy - 300.0), fPx * tanTheta, 1e-3);
  EXPECT_NEAR(screen.pixelsPerMm, fPx / 50.0, 1e-4);
  EXPECT_EQ(screen.centreX, 400.0);
  EXPECT_EQ(screen.centreY, 300.0);
  const Point3 behind = P(0.0f, 0.0f, 60.0f);
  EXPECT_FALSE(MeasureGhostView(behind, 50.0, &tanTheta, &screen));
}

}  // namespace
