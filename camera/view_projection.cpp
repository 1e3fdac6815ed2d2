// The flare scene's viewport and projection.
#include "camera/view_projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

double FlareFocalPixels() {
  const double halfField = kFlareFieldDegrees / 2.0 * M_PI / 180.0;
  return kFlareViewHeight / 2.0 / std::tan(halfField);
}

void UseFlareProjection() {
  glViewport(0, 0, kFlareViewWidth, kFlareViewHeight);
  glMatrixMode(GL_PROJECTION);
  // gluPerspective multiplies the current matrix, so without this reset a second call would
  // compound the projections.
  glLoadIdentity();
  gluPerspective(kFlareFieldDegrees,
                 static_cast<double>(kFlareViewWidth) / static_cast<double>(kFlareViewHeight),
                 kFlareNear, kFlareFar);
  // Model-view is left current and reset because Camera::ApplyView needs the identity on entry.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
