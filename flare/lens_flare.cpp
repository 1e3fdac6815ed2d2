// The lens flare: the chain in use (flare_chain.h), along the line from the
// light towards the centre of the view.
#include <GL/gl.h>

#include "camera/camera.h"
#include "flare/flare_chain.h"
#include "flare/flare_outcome.h"
#include "flare/lens_chain.h"
#include "flare/lens_meshes.h"
#include "flare/soft_occlusion.h"
#include "flare/sprites.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// The intensity dims the sprite: with the additive blend, alpha scales what it
// adds.
void Draw(const Camera& camera, const FlareElement& element, const Point3& centre,
          float intensity) {
  DrawFlareSprite(camera, element.texture, element.red, element.green, element.blue,
                  element.alpha * intensity, centre, element.scale, element.turned != 0);
}

// How strongly the flare shows this frame: soft occlusion's faded intensity,
// or with the mode off the one-sample test's all or nothing.
float FlareIntensity(const Camera& camera) {
  if (!g_SoftOcclusion) {
    return camera.IsOccluded(camera.m_LightSourcePos) ? 0.0f : 1.0f;
  }
  const float fraction = camera.VisibleFraction(camera.m_LightSourcePos);
  g_FlareFade = MeasuredFade(g_FlareFade, fraction, PlatformMilliseconds());
  return g_FlareFade.intensity;
}

// The axis from the light to the point on the line of sight at the light's
// distance: sets the camera's flare vectors and returns the axis's length.
float MeasureFlareAxis(Camera& camera) {
  camera.vLightSourceToCamera = camera.m_Position - camera.m_LightSourcePos;
  const float lightDistance = camera.vLightSourceToCamera.Magnitude();
  camera.ptIntersect = camera.m_DirectionVector * lightDistance;
  camera.ptIntersect += camera.m_Position;

  camera.vLightSourceToIntersect = camera.ptIntersect - camera.m_LightSourcePos;
  const float axisLength = camera.vLightSourceToIntersect.Magnitude();
  camera.vLightSourceToIntersect.Normalize();  // stays zero when the length is 0
  return axisLength;
}

// Additive, textured and over everything: the sprites add light to the frame.
void BeginAdditiveSprites() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
}

void EndAdditiveSprites() {
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
}

// The chain in use, in its order, each element at its place on the axis.
void DrawFlareSprites(Camera& camera, float axisLength, float intensity) {
  for (int i = 0; i < g_FlareChain.count; ++i) {
    const FlareElement& element = g_FlareChain.elements[i];
    const float along = axisLength * element.position;
    camera.ptElement = camera.vLightSourceToIntersect * along;
    camera.ptElement += camera.m_LightSourcePos;
    Draw(camera, element, camera.ptElement, intensity);
  }
}

}  // namespace

void Camera::RenderLensFlare() {
  // The planes are last frame's; before the first update they are all zero
  // and every sphere passes.
  if (!SphereInFrustum(m_LightSourcePos, 1.0f)) {
    if (g_SoftOcclusion) {
      g_FlareFade = UnseenFade(g_FlareFade, PlatformMilliseconds());
    }
    g_FlareOutcome = FlareOutcome{FlareSight::Outside, 0.0f};
    return;
  }
  const float axisLength = MeasureFlareAxis(*this);
  BeginAdditiveSprites();
  const float intensity = FlareIntensity(*this);
  const bool shows = intensity >= kFaintestIntensity;
  if (shows) {
    DrawFlareSprites(*this, axisLength, intensity);
  }
  if (LensGhostFits() != nullptr) {
    DrawLensGhostMeshes(*this, shows ? intensity : 0.0f);  // a lens's ghosts: traced meshes
  }
  g_FlareOutcome = FlareOutcome{shows ? FlareSight::Drawn : FlareSight::Occluded, intensity};
  EndAdditiveSprites();
}
