/*
 * Sets up fixed-function projections for tests and checks the one in force. The setters pass their
 * GLU or GL call to UseProjection. The checks share ExpectPerspective, which has GLU build the
 * expected matrix on GL's own projection stack and compares it element by element.
 */
#include "tests/support/gl_matrices.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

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

void UsePixelProjection() {
  glViewport(0, 0, 800, 600);
  UseProjection([] { glOrtho(0, 800, 0, 600, -1, 1); });
}

GlMatrix ReadMatrix(unsigned name) {
  GlMatrix matrix{};
  glGetDoublev(name, matrix.data());
  return matrix;
}

namespace {

// The current projection is gluPerspective(45, aspect, zNear, zFar), and the
// viewport is w x h at the lower left.
void ExpectPerspective(double aspect, double zNear, double zFar, int w, int h) {
  // Read before the reference matrix below takes the top of the stack; the pop then puts the
  // tested projection back.
  const GlMatrix projection = ReadMatrix(GL_PROJECTION_MATRIX);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(45.0, aspect, zNear, zFar);
  const GlMatrix expected = ReadMatrix(GL_PROJECTION_MATRIX);
  glPopMatrix();
  // Model-view ends up current whatever the mode was on entry.
  glMatrixMode(GL_MODELVIEW);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(projection[i], expected[i], 1e-6) << "element " << i;
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, w, h}));
}

}  // namespace

void ExpectSquarePerspectiveIn(int w, int h) { ExpectPerspective(1.0, 0.1, 500.0, w, h); }

void ExpectFlarePerspective() { ExpectPerspective(800.0 / 600.0, 1.0, 1000.0, 800, 600); }
