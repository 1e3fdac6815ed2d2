// The viewer and everything the lens flare needs between frames: orientation,
// position and speed, the line of sight, the six frustum planes, the light
// source and the flare's working points. The flare's textures belong to their
// table (flare/flare_textures.h).
//
// Its operations live with their subsystems: orientation and motion in
// camera/camera.cpp, the frustum and the one-sample occlusion test in
// camera/frustum.cpp, the visible fraction in camera/visibility.cpp (both
// through camera/window_projection.cpp), the sprites and the flare chain in
// flare/. The global camera is defined with the scene's other globals
// (scene/scene_state.cpp), which ResetSceneState resets.
#pragma once

#include "geometry/point3.h"
#include "geometry/vector3.h"

// Side of the square of depth samples that VisibleFraction reads, in pixels.
constexpr int kVisibilitySide = 16;

class Camera {
 public:
  // Every member zero, the frustum planes included, wherever it lives.
  Camera();
  virtual ~Camera() = default;

  // Turns the view by heading and pitch, reads the line of sight into
  // m_DirectionVector, moves m_Position along it by m_ForwardSpeed (not
  // while g_Paused) and leaves the view transform on the model-view matrix,
  // which must be the identity on entry.
  void ApplyView();
  // Each changes its value by the request, bounded in size by m_MaxPitchStep,
  // m_MaxHeadingStep or m_MaxForwardSpeed. The angles then wrap once into
  // -360..360; the heading turns the other way while the camera is upside down.
  void ChangePitch(float degrees);
  void ChangeHeading(float degrees);
  void ChangeForwardSpeed(float unitsPerFrame);

  // Planes from the current projection and model-view matrices. The fast form
  // assumes a projection of the shape gluPerspective makes.
  void UpdateFrustum();
  void UpdateFrustumFast();
  bool PointInFrustum(const Point3& p) const;
  bool PointInFrustum(float x, float y, float z) const;
  bool SphereInFrustum(const Point3& centre, float radius) const;
  bool SphereInFrustum(float x, float y, float z, float radius) const;
  // True when the depth buffer holds something strictly nearer than p at the
  // pixel p projects to. A point that projects outside the viewport or the
  // drawable is not occluded; one that cannot be projected (it lies in the
  // eye's plane) counts as occluded.
  bool IsOccluded(const Point3& p) const;
  // The share of the kVisibilitySide-pixel square around p's pixel whose
  // stored depth is not nearer than p, read in one glReadPixels call. Pixels
  // of the square outside the drawable count as visible, as IsOccluded treats
  // a point off the window; a point that cannot be projected gives 0. Changes
  // no GL state.
  float VisibleFraction(const Point3& p) const;

  // Draws the flare when the light is in the frustum of the last plane update
  // and not occluded; leaves blending and texturing off and the depth test on
  // whenever the light passed the frustum test. With soft occlusion on, the
  // flare's alphas are scaled by the faded visible fraction instead, and
  // nothing is drawn while that is below 1/255 (flare/soft_occlusion.h).
  // Records what it did in g_FlareOutcome (flare/flare_outcome.h).
  void RenderLensFlare();

  Vector3 vLightSourceToCamera;
  Vector3 vLightSourceToIntersect;
  Point3 ptIntersect;
  Point3 ptElement;
  float m_FrustumPlanes[6][4];  // right, left, bottom, top, far, near: (a, b, c, d)
  Point3 m_LightSourcePos;
  float m_MaxPitchStep;
  float m_MaxHeadingStep;
  float m_Heading;
  float m_Pitch;
  float m_MaxForwardSpeed;
  float m_ForwardSpeed;
  Point3 m_Position;
  Vector3 m_DirectionVector;
};

extern Camera g_Camera;
