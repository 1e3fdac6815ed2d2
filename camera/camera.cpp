// The camera record, its orientation and its motion.
#include "camera/camera.h"

#include <GL/gl.h>

#include <cmath>

#include "state/state.h"

namespace {

// The step one call applies for a request and a limit: the request when the
// limit is strictly larger in size, else the limit with the request's sign.
// The limit keeps its own sign, so a negative limit reverses the step.
float BoundedStep(float delta, float limit) {
  if (std::fabs(limit) > std::fabs(delta)) {
    return delta;
  }
  return delta < 0.0f ? -limit : limit;
}

// One wrap per change; exactly +-360 stays.
float WrapOnce(float degrees) {
  if (degrees > 360.0f) {
    return degrees - 360.0f;
  }
  if (degrees < -360.0f) {
    return degrees + 360.0f;
  }
  return degrees;
}

bool IsUpsideDown(float pitch) {
  return (pitch > 90.0f && pitch < 270.0f) || (pitch > -270.0f && pitch < -90.0f);
}

}  // namespace

Camera::Camera()
    : m_FrustumPlanes{},
      m_MaxPitchStep(0.0f),
      m_MaxHeadingStep(0.0f),
      m_Heading(0.0f),
      m_Pitch(0.0f),
      m_MaxForwardSpeed(0.0f),
      m_ForwardSpeed(0.0f) {}

void Camera::ApplyView() {
  // Ry(heading) * Rx(pitch): its third column is the line of sight negated in z.
  glRotatef(m_Heading, 0.0f, 1.0f, 0.0f);
  glRotatef(m_Pitch, 1.0f, 0.0f, 0.0f);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  m_DirectionVector.x = m[8];
  m_DirectionVector.y = m[9];
  m_DirectionVector.z = -m[10];

  glLoadIdentity();
  glRotatef(m_Pitch, 1.0f, 0.0f, 0.0f);
  glRotatef(m_Heading, 0.0f, 1.0f, 0.0f);

  if (!g_Paused) {  // paused, the camera turns but does not fly
    Vector3 step = m_DirectionVector;
    step *= m_ForwardSpeed;
    m_Position.x += step.x;
    m_Position.y += step.y;
    m_Position.z += step.z;
  }
  glTranslatef(-m_Position.x, -m_Position.y, -m_Position.z);
}

void Camera::ChangePitch(float degrees) {
  m_Pitch = WrapOnce(m_Pitch + BoundedStep(degrees, m_MaxPitchStep));
}

void Camera::ChangeHeading(float degrees) {
  const float step = BoundedStep(degrees, m_MaxHeadingStep);
  // Upside down, the same key turns the other way round the world's Y axis,
  // which keeps the turn's direction on the screen.
  const float turned = IsUpsideDown(m_Pitch) ? m_Heading - step : m_Heading + step;
  m_Heading = WrapOnce(turned);
}

void Camera::ChangeForwardSpeed(float unitsPerFrame) {
  m_ForwardSpeed += BoundedStep(unitsPerFrame, m_MaxForwardSpeed);
}
