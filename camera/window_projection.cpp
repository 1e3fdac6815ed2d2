// Where a world point lands in the window under the GL state now in force.
#include "camera/window_projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

bool ProjectToWindow(const Point3& p, WindowPosition* position) {
  GLint viewport[4];
  GLdouble model[16], projection[16];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  return gluProject(p.x, p.y, p.z, model, projection, viewport, &position->x, &position->y,
                    &position->depth) == GL_TRUE;
}
