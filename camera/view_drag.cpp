// Dragging the view: the turn that keeps the point under the pointer.
//
// With the view transform E = Rx(p) Ry(h) (glRotatef's right-handed turns
// about x and about y), a world direction w is seen along e = Rx(p) Ry(h) w,
// and gluPerspective puts an eye direction (ex, ey, ez), ez < 0, at the pixel
// offset f (ex, ey) / -ez from the view's centre (f the focal length in pixels;
// for a 45-degree field over 600 rows, 300 / tan 22.5 deg).
//
// Solving Rx(p') Ry(h') w = e' for the new angles:
// - Rx leaves x alone, so Ry(h') must already give w the x of e':
//   cos h' wx + sin h' wz = e'x. With wx = r cos a, wz = r sin a
//   (r = hypot(wx, wz)) that is r cos(h' - a) = e'x: h' = a +- acos(e'x / r).
// - Ry(h') w = (e'x, wy, -sin h' wx + cos h' wz); Rx(p') turns its (y, z) by p'
//   as a complex number y + i z, onto (e'y, e'z), which has the same length
//   because both vectors are unit and share x: p' = arg(e') - arg(Ry w) there.
#include "camera/view_drag.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegrees = 180.0 / M_PI;

struct Direction {
  double x, y, z;
};

// The unit eye direction seen at `offset`.
Direction EyeDirection(const ViewOffset& offset, double focalPixels) {
  const double length = std::sqrt(offset.x * offset.x + offset.y * offset.y +
                                  focalPixels * focalPixels);
  return {offset.x / length, offset.y / length, -focalPixels / length};
}

// Ry(-h) Rx(-p) e: the world direction that the view `angles` shows along e.
Direction ToWorld(const ViewAngles& angles, const Direction& e) {
  const double p = angles.pitch / kDegrees;
  const double h = angles.heading / kDegrees;
  // Rx(-p)
  const double y = std::cos(p) * e.y + std::sin(p) * e.z;
  const double z = -std::sin(p) * e.y + std::cos(p) * e.z;
  // Ry(-h)
  return {std::cos(h) * e.x - std::sin(h) * z, y, std::sin(h) * e.x + std::cos(h) * z};
}

// `angle` moved by whole turns to within a half-turn of `near`.
double Nearest(double angle, double near) {
  return near + std::remainder(angle - near, 360.0);
}

}  // namespace

ViewAngles DragView(const ViewAngles& start, const ViewOffset& from, const ViewOffset& to,
                    double focalPixels) {
  const Direction w = ToWorld(start, EyeDirection(from, focalPixels));
  const Direction target = EyeDirection(to, focalPixels);

  const double r = std::hypot(w.x, w.z);
  const double a = std::atan2(w.z, w.x) * kDegrees;
  const double spread = std::acos(std::clamp(r > 0.0 ? target.x / r : 0.0, -1.0, 1.0)) * kDegrees;
  const double plus = Nearest(a + spread, start.heading);
  const double minus = Nearest(a - spread, start.heading);
  const double heading =
      std::fabs(plus - start.heading) <= std::fabs(minus - start.heading) ? plus : minus;

  const double h = heading / kDegrees;
  const double turnedZ = -std::sin(h) * w.x + std::cos(h) * w.z;
  const double pitch =
      (std::atan2(target.z, target.y) - std::atan2(turnedZ, w.y)) * kDegrees;
  return {heading, Nearest(pitch, start.pitch)};
}
