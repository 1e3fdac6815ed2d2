/*
 * Lets GL process a drawing call in feedback mode, where it writes tokens and vertices to a buffer
 * instead of pixels, then walks that buffer into a Feedback. Polygons keep their vertices; other
 * tokens are only counted, but their exact length still matters, since each token's position
 * follows from the one before.
 */
#include "tests/support/gl_feedback.h"

#include <GL/gl.h>

namespace {

constexpr int kFloatsPerVertex = 11;  // GL_3D_COLOR_TEXTURE: xyz, rgba, strq

// The floats a token other than a polygon carries after itself.
int FloatsAfter(GLenum token) {
  switch (token) {
    case GL_PASS_THROUGH_TOKEN: return 1;
    case GL_LINE_TOKEN:
    case GL_LINE_RESET_TOKEN: return 2 * kFloatsPerVertex;
    default: return kFloatsPerVertex;  // points, bitmaps, pixel operations
  }
}

}  // namespace

Feedback CaptureFeedback(const std::function<void()>& draw, size_t capacity) {
  // GL needs its buffer before it enters feedback mode, and the vector must not be resized while
  // `draw` runs.
  std::vector<GLfloat> buffer(capacity);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving the mode returns the number of floats written, or a negative number if they did not
  // fit; the loop then does not run and the result is empty.
  const GLint used = glRenderMode(GL_RENDER);

  Feedback feedback;
  for (GLint i = 0; i < used;) {
    const GLenum token = static_cast<GLenum>(buffer[i++]);
    if (token != GL_POLYGON_TOKEN) {
      ++feedback.otherTokens;
      i += FloatsAfter(token);
      continue;
    }
    // A polygon's token is followed by its vertex count, so a triangle takes 2 + 3 * 11 = 35
    // floats.
    const int count = static_cast<int>(buffer[i++]);
    std::vector<FeedbackVertex> polygon;
    for (int k = 0; k < count; ++k, i += kFloatsPerVertex) {
      const GLfloat* v = &buffer[i];
      // Of the eleven floats, depth (2) and the last two texture coordinates (9 and 10) are
      // dropped.
      polygon.push_back({v[0], v[1], v[7], v[8], {v[3], v[4], v[5], v[6]}});
    }
    feedback.polygons.push_back(polygon);
  }
  return feedback;
}
