#include "flare/lens_meshes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "flare/ghost_mesh_draw.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/soft_occlusion.h"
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

// The light as the view sees it: its tan theta from the line of sight and its
// direction on screen, from the eye coordinates the model-view gives it and
// the projection's focal lengths in pixels; false behind the eye.
struct LightView {
  double tanTheta, azimuth;
  double focalPx;  // the projection's vertical focal length in pixels
  double width, height;
};

bool MeasureLightView(const float lightWorld[3], LightView* view) {
  float model[16], projection[16];
  GLint viewport[4] = {0, 0, 0, 0};
  glGetFloatv(GL_MODELVIEW_MATRIX, model);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  double eye[3];
  for (int row = 0; row < 3; ++row) {
    eye[row] = model[row] * lightWorld[0] + model[4 + row] * lightWorld[1] +
               model[8 + row] * lightWorld[2] + model[12 + row];
  }
  if (!(eye[2] < 0.0)) {
    return false;
  }
  const double ahead = -eye[2];
  view->width = viewport[2];
  view->height = viewport[3];
  view->focalPx = projection[5] * view->height / 2.0;
  view->tanTheta = std::hypot(eye[0], eye[1]) / ahead;
  // The light's offset from the view's centre in pixels, x by the projection's own scale.
  const double dx = projection[0] * eye[0] / ahead * view->width / 2.0;
  const double dy = projection[5] * eye[1] / ahead * view->height / 2.0;
  view->azimuth = std::hypot(dx, dy) > 1e-9 ? std::atan2(dy, dx) : kPi / 2.0;
  return true;
}

// One colour of a ghost as a flare file's sprite, from its figures and mesh;
// false when it would add less than one 8-bit level or lies outside a flare
// file's ranges.
bool MeshSprite(const GhostFitSystem& fits, int channel, double tanTheta, float lightDistance,
                const GhostFigures& figures, const GhostMesh& mesh, FlareElement* element) {
  const double alpha = mesh.meanIrradiance * LensGhostGain();
  const double light = LightImageHeight(fits, channel, tanTheta);
  const double position = std::fabs(light) > 1e-9 ? 1.0 - figures.centreY / light : 1.0;
  if (figures.empty || !(alpha >= kFaintestIntensity) || !(std::fabs(position) <= kMaxPosition)) {
    return false;
  }
  // The rays' flux over the full pupil is the irradiance's integral over the
  // lit area in units of pi r_EP^2: the area is flux * pi r_EP^2 / mean.
  const double discRadius = fits.pupilRadius * std::sqrt(figures.flux / mesh.meanIrradiance);
  const double radius = std::max(discRadius, LensSunImageRadius());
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

int DrawLensGhostMeshes(const Camera& camera, float intensity) {
  const GhostFitSystem* fits = LensGhostFits();
  LightView view{};
  const Point3& light = camera.m_LightSourcePos;
  const float lightWorld[3] = {light.x, light.y, light.z};
  if (fits == nullptr || !(intensity > 0.0f) || !MeasureLightView(lightWorld, &view)) {
    SetLensGhostsDrawn(0);
    return 0;
  }
  const double pixelsPerMm = view.focalPx / fits->efl[kGreen];
  const GhostFrameInput input = {view.tanTheta, view.azimuth, LensIris(), pixelsPerMm};
  const GhostScreen screen = {view.width / 2.0, view.height / 2.0, pixelsPerMm, view.azimuth};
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
