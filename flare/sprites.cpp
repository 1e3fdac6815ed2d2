// Camera-facing, textured squares: the flare's sprite kinds differ only in
// the texture they bind and whether its picture is turned half a turn.
#include "flare/sprites.h"

#include <GL/gl.h>

#include "camera/camera.h"

// Undoing the view's heading and then its pitch at the sprite's centre turns
// the square parallel to the image plane; the order of the two matters.
void DrawFlareSprite(const Camera& camera, FlareTexture texture, float red, float green,
                     float blue, float alpha, Point3 p, float scale, bool halfTurn) {
  MakeFlareTextureWhenMissing(texture);
  const float low = halfTurn ? 1.0f : 0.0f, high = 1.0f - low;
  glPushMatrix();
  glTranslatef(p.x, p.y, p.z);
  glRotatef(-camera.m_Heading, 0.0f, 1.0f, 0.0f);
  glRotatef(-camera.m_Pitch, 1.0f, 0.0f, 0.0f);
  glBindTexture(GL_TEXTURE_2D, FlareTextureGlName(texture));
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
