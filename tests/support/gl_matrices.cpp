#include "tests/support/gl_matrices.h"

#include <GL/gl.h>
#include <GL/glu.h>

void UseProjection(const std::function<void()>& projection) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  projection();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void UseWindowProjection() {
  glViewport(0, 0, 800, 600);
  UseProjection([] { gluPerspective(45.0, 800.0 / 600.0, 1.0, 1000.0); });
}
