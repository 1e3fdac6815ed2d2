#include "flare/lens_meshes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "flare/ghost_mesh_draw.h"
#include "flare/lens_state.h"
#include "flare/lens_exposure.h"
#include "flare/soft_occlusion.h"
#include "optics/ghost_area.h"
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

// The area (mm^2) within `figures`' extent that the drawing of every part of
// ghost `ghost`, channel `channel` lights, each point counted once where the
// parts meet or overlap: what its whole flux spreads over. `mesh` comes in
// as part 0 (as ComputeGhostFigures leaves it) and leaves as the last part.
double AllPartsLitArea(const GhostFitSystem& fits, int ghost, int channel,
                       const GhostFrameInput& input, const GhostFigures& figures,
                       GhostMesh* mesh) {
  static GhostLitRaster raster;  // large: kept off the stack
  if (figures.empty) {
    return 0.0;
  }
  StartGhostLitRaster(figures.extent, &raster);
  MarkGhostLitRaster(*mesh, &raster);
  for (int part = 1; part < GhostPartCount(fits, ghost, channel, input.tanTheta, OpeningExtent(input.iris)); ++part) {
    BuildGhostMesh(fits, ghost, channel, input, mesh, part);
    MarkGhostLitRaster(*mesh, &raster);
  }
  return GhostLitRasterArea(raster);
}

// One colour of a ghost as a flare file's sprite, from its figures (every
// part's flux) and the area all its parts light; false when it would add
// less than one 8-bit level or lies outside a flare file's ranges.
bool MeshSprite(const GhostFitSystem& fits, int channel, double tanTheta, float lightDistance,
                const GhostFigures& figures, double area, FlareElement* element) {
  // The rays' flux over the full pupil is the irradiance's integral over the
  // lit area in units of pi r_EP^2.
  const double pupilArea = kPi * fits.pupilRadius * fits.pupilRadius;
  const double alpha = area > 0.0 ? figures.flux * pupilArea / area * LensGhostGain() : 0.0;
  const double light = LightImageHeight(fits, channel, tanTheta);
  const double position = std::fabs(light) > 1e-9 ? 1.0 - figures.centreY / light : 1.0;
  if (figures.empty) {
    return false;
  }
  const GhostSpriteShape shape = {channel, position, alpha, std::sqrt(area / kPi), fits.efl[channel],
                                  false};
  return MakeGhostSprite(shape, lightDistance, element);
}

// What a frame's meshes depend on: while it stays the same, the last
// frame's batch is drawn again.
struct MeshKey {
  unsigned fitting;    // LensFitting(): the fits' contents
  double tanTheta;     // the light's angle
  GhostScreen screen;  // its direction, the view's centre and scale
  IrisOpening iris;    // the stop in use
  double brightness;   // the gain times the flare's intensity
};

bool SameKey(const MeshKey& a, const MeshKey& b) {
  const ApertureShape &p = a.iris.shape, &q = b.iris.shape;
  return a.fitting == b.fitting && a.tanTheta == b.tanTheta &&
         a.screen.centreX == b.screen.centreX && a.screen.centreY == b.screen.centreY &&
         a.screen.pixelsPerMm == b.screen.pixelsPerMm && a.screen.azimuth == b.screen.azimuth &&
         p.blades == q.blades && p.roundness == q.roundness && p.rotation == q.rotation &&
         a.iris.fullRadius == b.iris.fullRadius && a.iris.cornerRadius == b.iris.cornerRadius &&
         a.brightness == b.brightness;
}

// The last batch of meshes built, the frame it was built for and the ghosts
// it draws; large, kept off the stack. `reserved` is the fitting its batch
// has room for.
struct MeshCache {
  bool valid;
  MeshKey key;
  GhostMeshBatch batch;
  int drawn;
  unsigned reserved;
};

// The meshes `fits` can draw in a frame at most: one for each fitted channel
// of each ghost, and one for each split part.
int MostGhostMeshes(const GhostFitSystem& fits) {
  int meshes = fits.splitCount;
  for (int ghost = 0; ghost < fits.count; ++ghost) {
    for (const GhostFitChannel& channel : fits.ghosts[ghost].channels) {
      meshes += channel.fitted ? 1 : 0;
    }
  }
  return meshes;
}

MeshCache& Cache() {
  static MeshCache cache{};
  return cache;
}

// Every ghost and channel of `fits` that can add one 8-bit level, as the
// frame `key` shows it, into `batch` (cleared first). Returns the ghosts
// with a part drawn.
int BatchGhostMeshes(const GhostFitSystem& fits, const MeshKey& key, GhostMeshBatch* batch) {
  const GhostFrameInput input = {key.tanTheta, key.screen.azimuth, key.iris,
                                 key.screen.pixelsPerMm};
  GhostMesh& mesh = ScratchMesh();
  ClearGhostMeshBatch(batch);
  int drawn = 0;
  for (int ghost = 0; ghost < fits.count; ++ghost) {
    bool any = false;
    for (int channel = 0; channel < kLensChannels; ++channel) {
      for (int part = 0; part < GhostPartCount(fits, ghost, channel, key.tanTheta,
                                               OpeningExtent(key.iris));
           ++part) {
        BuildGhostMesh(fits, ghost, channel, input, &mesh, part,
                       kFaintestMeshLevel / key.brightness);
        if (mesh.empty || BrightestGhostVertex(mesh) * key.brightness < kFaintestMeshLevel) {
          continue;
        }
        any = AddGhostMeshToBatch(mesh, channel, key.brightness, key.screen, key.iris, batch) > 0 ||
              any;
      }
    }
    drawn += any ? 1 : 0;
  }
  return drawn;
}

}  // namespace

bool MakeGhostSprite(const GhostSpriteShape& shape, float lightDistance, FlareElement* element) {
  if (!(shape.intensity >= kFaintestIntensity) || !(std::fabs(shape.position) <= kMaxPosition)) {
    return false;
  }
  const double radius = std::max(shape.radius, LensSunImageRadius());
  const double scale = radius * lightDistance / shape.efl * LensGhostDiscToQuad();
  float colour[kLensChannels] = {0.0f, 0.0f, 0.0f};
  colour[shape.channel] = 1.0f;
  *element = {kGhostTexture,
              static_cast<float>(shape.position),
              colour[0],
              colour[1],
              colour[2],
              static_cast<float>(std::min(shape.intensity, 1.0)),
              static_cast<float>(std::min(scale, kMaxScale)),
              shape.rotated ? 1 : 0};
  return element->scale > 0.0f;
}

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
  const MeshKey key = {LensFitting(), tanTheta, screen, LensIris(), LensGhostGain() * intensity};
  MeshCache& cache = Cache();
  if (cache.reserved != key.fitting) {
    // Room once for the lens's every mesh: a moving light's frames, each
    // built anew, then never outgrow the batch.
    ReserveGhostMeshBatch(MostGhostMeshes(*fits), &cache.batch);
    cache.reserved = key.fitting;
  }
  if (!cache.valid || !SameKey(cache.key, key)) {
    cache.drawn = BatchGhostMeshes(*fits, key, &cache.batch);
    cache.key = key;
    cache.valid = true;
  }
  MakeFlareTextureWhenMissing(FlareTexture::Aperture);
  glBindTexture(GL_TEXTURE_2D, FlareTextureGlName(FlareTexture::Aperture));
  BeginGhostMeshPass();
  DrawGhostMeshBatch(cache.batch);
  EndGhostMeshPass();
  SetLensGhostsDrawn(cache.drawn);
  return cache.drawn;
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
      const double area = AllPartsLitArea(fits, ghost, channel, input, figures, &mesh);
      if (chain->count < kMaxFlareElements &&
          MeshSprite(fits, channel, tanTheta, lightDistance, figures, area,
                     &chain->elements[chain->count])) {
        ++chain->count;
        any = true;
      }
    }
    drawn += any ? 1 : 0;
  }
  return drawn;
}
