// Camera-facing, textured squares: the flare's sprite kinds differ only in
// the texture they bind and whether its picture is turned half a turn.
#include <GL/gl.h>

#include "camera/camera.h"

// Undoing the view's heading and then its pitch at the sprite's centre turns
// the square parallel to the image plane; the order of the two matters.
void Camera::DrawSprite(GLTextureName texture, float red, float green, float blue, float alpha,
                        Point3 p, float scale, bool halfTurn) {
  const float low = halfTurn ? 1.0f : 0.0f, high = 1.0f - low;
  glPushMatrix();
  glTranslatef(p.x, p.y, p.z);
  glRotatef(-m_Heading, 0.0f, 1.0f, 0.0f);
  glRotatef(-m_Pitch, 1.0f, 0.0f, 0.0f);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4f(red, green, blue, alpha);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(low, low);
  glVertex2f(-scale, -scale);
  glTexCoord2f(low, high);
  glVertex2f(-scale, scale);
  glTexCoord2f(high, low);
  glVertex2f(scale, -scale);
  glTexCoord2f(high, high);
  glVertex2f(scale, scale);
  glEnd();
  glPopMatrix();
}

void Camera::DrawHalo(float red, float green, float blue, float alpha, Point3 p, float scale) {
  DrawSprite(m_HaloTexture, red, green, blue, alpha, p, scale);
}

void Camera::DrawHardGlow(float red, float green, float blue, float alpha, Point3 p,
                          float scale) {
  DrawSprite(m_HardGlowTexture, red, green, blue, alpha, p, scale);
}

void Camera::DrawBigGlow(float red, float green, float blue, float alpha, Point3 p,
                         float scale) {
  DrawSprite(m_BigGlowTexture, red, green, blue, alpha, p, scale);
}

void Camera::DrawStreaks(float red, float green, float blue, float alpha, Point3 p,
                         float scale) {
  DrawSprite(m_StreaksTexture, red, green, blue, alpha, p, scale);
}

void Camera::DrawAperture(float red, float green, float blue, float alpha, Point3 p,
                          float scale) {
  DrawSprite(m_ApertureTexture, red, green, blue, alpha, p, scale);
}

void Camera::DrawApertureTurned(float red, float green, float blue, float alpha, Point3 p,
                                float scale) {
  DrawSprite(m_ApertureTexture, red, green, blue, alpha, p, scale, true);
}

void Camera::DrawStarburst(float red, float green, float blue, float alpha, Point3 p,
                           float scale) {
  DrawSprite(m_StarburstTexture, red, green, blue, alpha, p, scale);
}
