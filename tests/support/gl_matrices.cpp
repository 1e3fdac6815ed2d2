/*
 * Sets up known projections for drawing tests and checks the one GL currently holds. The setters
 * go through UseProjection, which leaves the model-view matrix current, so later transforms in a
 * test do not land on the projection.
 */
#include "tests/support/gl_matrices.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

void UseProjection(const std::function<void()>& projection) {
  glMatrixMode(GL_PROJECTION);
  // gluPerspective and glOrtho multiply onto the current matrix, so without the identity a second
  // call would compound with the first.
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

void ExpectSquarePerspectiveIn(int w, int h) {
  // Has to be read before the reference is built below, which overwrites the top of the same
  // stack.
  const GlMatrix projection = ReadMatrix(GL_PROJECTION_MATRIX);
  glMatrixMode(GL_PROJECTION);
  // The reference is computed by GLU itself on a pushed copy, so the check leaves the caller's
  // projection as it was.
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 0.1, 500.0);
  const GlMatrix square = ReadMatrix(GL_PROJECTION_MATRIX);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  for (size_t i = 0; i < square.size(); ++i) {
    EXPECT_NEAR(projection[i], square[i], 1e-6) << "element " << i;
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, w, h}));
}
