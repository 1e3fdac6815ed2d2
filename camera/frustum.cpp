// The view frustum's planes, point and sphere tests against them, and the
// depth-buffer occlusion test.
#include <GL/gl.h>

#include <cmath>

#include "camera/camera.h"
#include "camera/window_projection.h"
#include "state/state.h"

namespace {

// GL's column-major 4 x 4 layout: element = column * 4 + row.
using Matrix = float[16];

void ReadMatrices(Matrix projection, Matrix modelView) {
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
}

// K = P * M.
void MultiplyFull(const Matrix p, const Matrix m, Matrix k) {
  for (int column = 0; column < 4; ++column) {
    const float* mc = m + 4 * column;
    for (int row = 0; row < 4; ++row) {
      k[4 * column + row] =
          mc[0] * p[row] + mc[1] * p[4 + row] + mc[2] * p[8 + row] + mc[3] * p[12 + row];
    }
  }
}

// P * M for a projection with non-zero elements only at 0, 5, 10, 11 and 14,
// the shape gluPerspective makes; any other element of P is ignored.
void MultiplyPerspective(const Matrix p, const Matrix m, Matrix k) {
  for (int column = 0; column < 4; ++column) {
    const float* mc = m + 4 * column;
    float* kc = k + 4 * column;
    kc[0] = mc[0] * p[0];
    kc[1] = mc[1] * p[5];
    kc[2] = mc[2] * p[10] + mc[3] * p[14];
    kc[3] = mc[2] * p[11];
  }
}

// Each plane is row 3 of K plus or minus one other row, in the order right,
// left, bottom, top, far, near.
struct PlaneRow {
  int row;
  float sign;
};
constexpr PlaneRow kPlaneRows[6] = {{0, -1.0f}, {0, 1.0f}, {1, 1.0f},
                                    {1, -1.0f}, {2, -1.0f}, {2, 1.0f}};

// A degenerate matrix with a zero normal leaves that plane non-finite.
void StorePlanes(const Matrix k, float planes[6][4]) {
  for (int i = 0; i < 6; ++i) {
    float* plane = planes[i];
    for (int c = 0; c < 4; ++c) {
      plane[c] = k[4 * c + 3] + kPlaneRows[i].sign * k[4 * c + kPlaneRows[i].row];
    }
    const float squares = plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2];
    const float length = static_cast<float>(std::sqrt(static_cast<double>(squares)));
    for (int c = 0; c < 4; ++c) {
      plane[c] /= length;
    }
  }
}

float SignedDistance(const float plane[4], float x, float y, float z) {
  return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

// Whether a window coordinate, truncated toward zero, names a pixel of
// [low, high). Non-finite coordinates name none.
bool TruncatesInto(double window, int low, int high, int* pixel) {
  const double truncated = std::trunc(window);
  if (!(truncated >= low && truncated < high)) {
    return false;
  }
  *pixel = static_cast<int>(truncated);
  return true;
}

}  // namespace

void Camera::UpdateFrustum() {
  Matrix projection, modelView, combined;
  ReadMatrices(projection, modelView);
  MultiplyFull(projection, modelView, combined);
  StorePlanes(combined, m_FrustumPlanes);
}

void Camera::UpdateFrustumFast() {
  Matrix projection, modelView, combined;
  ReadMatrices(projection, modelView);
  MultiplyPerspective(projection, modelView, combined);
  StorePlanes(combined, m_FrustumPlanes);
}

bool Camera::PointInFrustum(const Point3& p) const { return PointInFrustum(p.x, p.y, p.z); }

bool Camera::PointInFrustum(float x, float y, float z) const {
  for (const float* plane : m_FrustumPlanes) {
    if (SignedDistance(plane, x, y, z) <= 0.0f) {
      return false;
    }
  }
  return true;
}

bool Camera::SphereInFrustum(const Point3& centre, float radius) const {
  return SphereInFrustum(centre.x, centre.y, centre.z, radius);
}

bool Camera::SphereInFrustum(float x, float y, float z, float radius) const {
  for (const float* plane : m_FrustumPlanes) {
    if (SignedDistance(plane, x, y, z) <= -radius) {
      return false;
    }
  }
  return true;
}

bool Camera::IsOccluded(const Point3& p) const {
  WindowPosition window{};
  // A point in the eye's own image plane has no window position; draw nothing.
  if (!ProjectToWindow(p, &window)) {
    return true;
  }

  // A point beyond the drawable has no stored depth; nothing drawn hides it.
  int drawableWidth = 0, drawableHeight = 0;
  PlatformGetClientSize(g_hWnd, &drawableWidth, &drawableHeight);
  int x = 0, y = 0;
  if (!TruncatesInto(window.x, 0, drawableWidth, &x) ||
      !TruncatesInto(window.y, 0, drawableHeight, &y)) {
    return false;
  }

  GLfloat depth = 1.0f;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth < window.depth;
}
