#include "flare/lens_meshes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "flare/ghost_mesh_draw.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/soft_occlusion.h"
#include "optics/aperture.h"
#include "optics/ghost_mesh.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGreen = 1;
// A flare file's ranges, which the sprites keep to.
constexpr double kMaxPosition = 10.0;
constexpr double kMaxScale = 64.0;

// The one mesh being built: large, kept off the stack; scratch, nothing to reset.
GhostMesh& ScratchMesh() {
  static GhostMesh mesh;
  return mesh;
}


constexpr int kAreaBins = 64;  // a side of the raster the lit area is counted on
constexpr float kEdgeWeight = 0.5f;  // where the drawing cuts (flare/ghost_mesh_draw.h)

// The raster the lit area is counted on: kAreaBins a side from (x0, y0) mm
// in steps of `bin`, and the opening the stop points are seen through.
struct AreaRaster {
  double x0, y0, bin;
  const IrisOpening& iris;
  bool* lit;
};

// Marks the bins of the raster whose centres lie in triangle a b c of `mesh`
// where the drawing lights them: the weight, interpolated, past the edge and
// the stop point, interpolated as the texture coordinate is, inside the
// opening (the texture's cut, which the weights leave to it).
void MarkTriangle(const GhostMesh& mesh, int a, int b, int c, const AreaRaster& raster) {
  const GhostMeshVertex& p = mesh.vertices[a];
  const GhostMeshVertex& q = mesh.vertices[b];
  const GhostMeshVertex& r = mesh.vertices[c];
  const double det = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
  if (!(std::fabs(det) > 0.0)) {
    return;
  }
  const double bin = raster.bin;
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
      const double weight = w * p.weight + u * q.weight + v * r.weight;
      const double stopX = w * p.stopX + u * q.stopX + v * r.stopX;
      const double stopY = w * p.stopY + u * q.stopY + v * r.stopY;
      if (weight > kEdgeWeight && InsideOpening(raster.iris, stopX, stopY)) {
        raster.lit[j * kAreaBins + i] = true;
      }
    }
  }
}

// The area (mm^2) the mesh lights on the image plane through `iris`, each
// point counted once however many layers a fold lays over it: the bins of a
// raster over the figures' extent that the drawing would light.
double LitArea(const GhostMesh& mesh, const GhostFigures& figures, const IrisOpening& iris) {
  static bool lit[kAreaBins * kAreaBins];
  std::fill(std::begin(lit), std::end(lit), false);
  const double span = std::max(figures.extent[1] - figures.extent[0],
                               figures.extent[3] - figures.extent[2]);
  const AreaRaster raster = {figures.extent[0], figures.extent[2], span / kAreaBins * 1.0001,
                             iris, lit};
  for (int j = 0; j + 1 < mesh.side; ++j) {
    for (int i = 0; i + 1 < mesh.side; ++i) {
      const int a = j * mesh.side + i, c = a + mesh.side;
      MarkTriangle(mesh, a, a + 1, c + 1, raster);
      MarkTriangle(mesh, a, c + 1, c, raster);
    }
  }
  return static_cast<double>(std::count(std::begin(lit), std::end(lit), true)) * raster.bin *
         raster.bin;
}

// One colour of a ghost as a flare file's sprite, from its figures and mesh;
// false when it would add less than one 8-bit level or lies outside a flare
// file's ranges.
bool MeshSprite(const GhostFitSystem& fits, int channel, double tanTheta, float lightDistance,
                const GhostFigures& figures, const GhostMesh& mesh, FlareElement* element) {
  const double area = figures.empty ? 0.0 : LitArea(mesh, figures, LensIris());
  // The rays' flux over the full pupil is the irradiance's integral over the
  // lit area in units of pi r_EP^2.
  const double pupilArea = kPi * fits.pupilRadius * fits.pupilRadius;
  const double alpha = area > 0.0 ? figures.flux * pupilArea / area * LensGhostGain() : 0.0;
  const double light = LightImageHeight(fits, channel, tanTheta);
  const double position = std::fabs(light) > 1e-9 ? 1.0 - figures.centreY / light : 1.0;
  if (figures.empty || !(alpha >= kFaintestIntensity) || !(std::fabs(position) <= kMaxPosition)) {
    return false;
  }
  const double radius = std::max(std::sqrt(area / kPi), LensSunImageRadius());
  const double scale = radius * lightDistance / fits.efl[channel] * LensGhostDiscToQuad();
  float colour[kLensChannels] = {0.0f, 0.0f, 0.0f};
  colour[channel] = 1.0f;
  *element = {FlareTexture::Aperture,
              static_cast<float>(position),
              colour[0],
              colour[1],
              colour[2],
              static_cast<float>(std::min(alpha, 1.0)),
              static_cast<float>(std::min(scale, kMaxScale)),
              0};
  return element->scale > 0.0f;
}

}  // namespace

bool MeasureGhostView(const Point3& light, double eflGreen, double* tanTheta,
                      GhostScreen* screen) {
  float model[16], projection[16];
  GLint viewport[4] = {0, 0, 0, 0};
  glGetFloatv(GL_MODELVIEW_MATRIX, model);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double world[3] = {light.x, light.y, light.z};
  double eye[3];
  for (int row = 0; row < 3; ++row) {
    eye[row] = model[row] * world[0] + model[4 + row] * world[1] + model[8 + row] * world[2] +
               model[12 + row];
  }
  if (!(eye[2] < 0.0)) {
    return false;
  }
  const double ahead = -eye[2];
  const double width = viewport[2], height = viewport[3];
  *tanTheta = std::hypot(eye[0], eye[1]) / ahead;
  // The light's offset from the view's centre in pixels, each axis by the projection's own scale.
  const double dx = projection[0] * eye[0] / ahead * width / 2.0;
  const double dy = projection[5] * eye[1] / ahead * height / 2.0;
  screen->centreX = width / 2.0;
  screen->centreY = height / 2.0;
  screen->pixelsPerMm = projection[5] * height / 2.0 / eflGreen;
  screen->azimuth = std::hypot(dx, dy) > 1e-9 ? std::atan2(dy, dx) : kPi / 2.0;
  return true;
}

int DrawLensGhostMeshes(const Camera& camera, float intensity) {
  const GhostFitSystem* fits = LensGhostFits();
  double tanTheta = 0.0;
  GhostScreen screen{};
  if (fits == nullptr || !(intensity > 0.0f) ||
      !MeasureGhostView(camera.m_LightSourcePos, fits->efl[kGreen], &tanTheta, &screen)) {
    SetLensGhostsDrawn(0);
    return 0;
  }
  const GhostFrameInput input = {tanTheta, screen.azimuth, LensIris(), screen.pixelsPerMm};
  const double brightness = LensGhostGain() * intensity;
  MakeFlareTextureWhenMissing(FlareTexture::Aperture);
  glBindTexture(GL_TEXTURE_2D, FlareTextureGlName(FlareTexture::Aperture));
  BeginGhostMeshPass();
  GhostMesh& mesh = ScratchMesh();
  int drawn = 0;
  for (int ghost = 0; ghost < fits->count; ++ghost) {
    bool any = false;
    for (int channel = 0; channel < kLensChannels; ++channel) {
      BuildGhostMesh(*fits, ghost, channel, input, &mesh);
      if (mesh.empty || BrightestGhostVertex(mesh) * brightness < kFaintestMeshLevel) {
        continue;
      }
      any = DrawGhostMesh(mesh, channel, brightness, screen, LensIris()) > 0 || any;
    }
    drawn += any ? 1 : 0;
  }
  EndGhostMeshPass();
  SetLensGhostsDrawn(drawn);
  return drawn;
}

int AppendGhostMeshSprites(double tanTheta, float lightDistance, FlareChain* chain) {
  const GhostFitSystem& fits = *LensGhostFits();
  // The demo's scale: f_px = 300 / tan 22.5 degrees on the 800 x 600 view; the light up.
  const double pixelsPerMm = kDemoFocalPx / fits.efl[kGreen];
  const GhostFrameInput input = {tanTheta, kPi / 2.0, LensIris(), pixelsPerMm};
  GhostMesh& mesh = ScratchMesh();
  int drawn = 0;
  for (int ghost = 0; ghost < fits.count; ++ghost) {
    bool any = false;
    for (int channel = 0; channel < kLensChannels; ++channel) {
      GhostFigures figures{};
      ComputeGhostFigures(fits, ghost, channel, input, &mesh, &figures);
      if (chain->count < kMaxFlareElements &&
          MeshSprite(fits, channel, tanTheta, lightDistance, figures, mesh,
                     &chain->elements[chain->count])) {
        ++chain->count;
        any = true;
      }
    }
    drawn += any ? 1 : 0;
  }
  return drawn;
}
