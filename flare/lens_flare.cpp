// The lens flare: three sprites on the light and a chain of thirteen along the
// line from the light towards the centre of the view.
#include <GL/gl.h>

#include "camera/camera.h"
#include "flare/soft_occlusion.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

using SpriteOperation = void (Camera::*)(float, float, float, float, Point3, float);

struct Sprite {
  SpriteOperation draw;
  float red, green, blue, alpha;
  float scale;  // half-width, world units
};

struct ChainElement {
  float factor;  // 0 is the light, 1 the point on the line of sight
  Sprite sprite;
};

const Sprite kLightSprites[] = {
    {&Camera::DrawBigGlow, 0.6f, 0.6f, 0.8f, 1.0f, 16.0f},
    {&Camera::DrawStreaks, 0.6f, 0.6f, 0.8f, 1.0f, 16.0f},
    {&Camera::DrawHardGlow, 0.8f, 0.8f, 1.0f, 0.5f, 3.5f},
};

// Drawn in this order; the factors are deliberately not sorted.
const ChainElement kChain[] = {
    {0.1f, {&Camera::DrawHardGlow, 0.9f, 0.6f, 0.4f, 0.5f, 0.6f}},
    {0.15f, {&Camera::DrawHalo, 0.8f, 0.5f, 0.6f, 0.5f, 1.7f}},
    {0.175f, {&Camera::DrawHalo, 0.9f, 0.2f, 0.1f, 0.5f, 0.83f}},
    {0.285f, {&Camera::DrawHalo, 0.7f, 0.7f, 0.4f, 0.5f, 1.6f}},
    {0.2755f, {&Camera::DrawHardGlow, 0.9f, 0.9f, 0.2f, 0.5f, 0.8f}},
    {0.4775f, {&Camera::DrawHardGlow, 0.93f, 0.82f, 0.73f, 0.5f, 1.0f}},
    {0.49f, {&Camera::DrawHalo, 0.7f, 0.6f, 0.5f, 0.5f, 1.4f}},
    {0.65f, {&Camera::DrawHardGlow, 0.7f, 0.8f, 0.3f, 0.5f, 1.8f}},
    {0.63f, {&Camera::DrawHardGlow, 0.4f, 0.3f, 0.2f, 0.5f, 1.4f}},
    {0.8f, {&Camera::DrawHalo, 0.7f, 0.5f, 0.5f, 0.5f, 1.4f}},
    {0.7825f, {&Camera::DrawHardGlow, 0.8f, 0.5f, 0.1f, 0.5f, 0.6f}},
    {1.0f, {&Camera::DrawHalo, 0.5f, 0.5f, 0.7f, 0.5f, 1.7f}},
    {0.975f, {&Camera::DrawHardGlow, 0.4f, 0.1f, 0.9f, 0.5f, 2.0f}},
};

// The intensity dims the sprite: with the additive blend, alpha scales what it adds.
void Draw(Camera& camera, const Sprite& sprite, const Point3& centre, float intensity) {
  (camera.*sprite.draw)(sprite.red, sprite.green, sprite.blue, sprite.alpha * intensity, centre,
                        sprite.scale);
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

// The sprites on the light, then the chain along the axis.
void DrawFlareSprites(Camera& camera, float axisLength, float intensity) {
  for (const Sprite& sprite : kLightSprites) {
    Draw(camera, sprite, camera.m_LightSourcePos, intensity);
  }
  for (const ChainElement& element : kChain) {
    const float along = axisLength * element.factor;
    camera.ptElement = camera.vLightSourceToIntersect * along;
    camera.ptElement += camera.m_LightSourcePos;
    Draw(camera, element.sprite, camera.ptElement, intensity);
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
    return;
  }
  const float axisLength = MeasureFlareAxis(*this);
  BeginAdditiveSprites();
  const float intensity = FlareIntensity(*this);
  if (intensity >= kFaintestIntensity) {
    DrawFlareSprites(*this, axisLength, intensity);
  }
  EndAdditiveSprites();
}
