#include "optics/trace3d.h"

#include <algorithm>
#include <cmath>

#include "optics/coating.h"
#include "optics/paraxial.h"

namespace {

struct Vec {
  double x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Where the ray p + s d meets surface `radius` (0: flat) whose vertex is at
// z = vertexZ, and the unit normal there pointing along +z at the vertex.
// A sphere of centre c meets the ray where |p + s d - c|^2 = R^2, that is
// s^2 + 2 b s + k = 0 with b = (p - c).d and k = |p - c|^2 - R^2 (d is a
// unit vector). Its roots are -b -+ sqrt(b^2 - k); the one whose sign of the
// square root matches -b is found without cancellation, q = -b - sign(b)
// sqrt(b^2 - k), and the other from their product, k / q (Press et al.,
// Numerical Recipes 5.6). The meeting is the nearest root ahead of the ray
// (s > 0, or any s for the entrance) whose point lies on the cap on the
// vertex's side of the centre: (z - c_z) has the sign of -R there.
bool Meet(double radius, double vertexZ, bool anywhere, Vec p, Vec d, Vec* at, Vec* normal) {
  if (radius == 0.0) {
    if (d.z == 0.0) {
      return false;
    }
    const double s = (vertexZ - p.z) / d.z;
    if (!anywhere && !(s > 0.0)) {
      return false;
    }
    *at = p + s * d;
    *normal = {0.0, 0.0, 1.0};
    return true;
  }
  const Vec o = {p.x, p.y, p.z - (vertexZ + radius)};
  const double b = Dot(o, d);
  const double k = Dot(o, o) - radius * radius;
  const double discriminant = b * b - k;
  if (!(discriminant >= 0.0)) {
    return false;
  }
  const double q = -b - std::copysign(std::sqrt(discriminant), b);
  double roots[2] = {q, q != 0.0 ? k / q : 0.0};
  if (roots[1] < roots[0]) {
    const double swap = roots[0];
    roots[0] = roots[1];
    roots[1] = swap;
  }
  for (double s : roots) {
    const Vec local = o + s * d;
    const bool onCap = local.z * radius < 0.0;
    if (onCap && (anywhere || s > 0.0)) {
      *at = p + s * d;
      *normal = (-1.0 / radius) * local;
      return std::isfinite(at->x) && std::isfinite(at->y) && std::isfinite(at->z);
    }
  }
  return false;
}

// Snell's law with a unit normal n facing the incoming unit direction d
// (cos_i = -n.d > 0), eta = n1 / n2: the refracted direction is
// eta d + (eta cos_i - cos_t) n, cos_t = sqrt(1 - eta^2 (1 - cos_i^2))
// (Heckbert's form; the tangential part scales by eta, which is n1 sin_i =
// n2 sin_t). *margin is the radicand: negative for total internal reflection.
bool Refract(double eta, Vec n, double cosIn, Vec* d, double* margin) {
  *margin = 1.0 - eta * eta * (1.0 - cosIn * cosIn);
  if (*margin < 0.0) {
    return false;
  }
  const double cosOut = std::sqrt(*margin);
  *d = eta * *d + (eta * cosIn - cosOut) * n;
  return true;
}

struct Walk {
  const Lens& lens;
  const TraceRoute& route;
  const TraceClips& clips;
  TraceResult* result;
  double vertexZ[kMaxLensSurfaces];
  Vec p, d;
  bool tail;  // past the second reflection

  double IndexAfter(int s) const { return IndexAfterSurface(lens, s, route.wavelengthNm); }

  void Record(int s) {
    TraceResult& r = *result;
    if (r.eventCount < kMaxTraceEvents) {
      r.surface[r.eventCount] = s;
      r.x[r.eventCount] = p.x;
      r.y[r.eventCount] = p.y;
      r.margin[r.eventCount] = 1.0;
      ++r.eventCount;
    }
    const double rim = lens.surfaces[s].diameter / 2.0;
    const double height = std::sqrt(p.x * p.x + p.y * p.y);
    if (rim > 0.0 && height / rim > r.overRim) {
      r.overRim = height / rim;
    }
    if (lens.surfaces[s].stop && r.stopCrossings < kMaxTraceStopCrossings) {
      r.stopX[r.stopCrossings] = p.x;
      r.stopY[r.stopCrossings] = p.y;
      ++r.stopCrossings;
    }
  }

  // The fate the rims give the ray at surface `s`, just met.
  TraceFate Clip(int s) const {
    if (!clips.clip) {
      return TraceFate::Landed;
    }
    const LensSurface& surface = lens.surfaces[s];
    if (surface.stop && clips.iris != nullptr) {
      double ix = 0.0, iy = 0.0;
      TurnToIris(clips.azimuth, p.x, p.y, &ix, &iy);
      return InsideOpening(*clips.iris, ix, iy) ? TraceFate::Landed : TraceFate::Stopped;
    }
    const double rim = surface.diameter / 2.0 * clips.rimScale;
    const bool inside = p.x * p.x + p.y * p.y <= rim * rim;
    return inside ? TraceFate::Landed : (surface.stop ? TraceFate::Stopped : TraceFate::Clipped);
  }

  // Meets surface `s` from medium n1 towards n2, and refracts, reflects
  // (`reflect`), or passes straight through the stop.
  TraceFate Interact(int s, double n1, double n2, bool reflect) {
    Vec normal;
    if (!Meet(lens.surfaces[s].radius, vertexZ[s], result->eventCount == 0, p, d, &p, &normal)) {
      return TraceFate::Missed;
    }
    Record(s);
    const TraceFate clipped = Clip(s);
    if (clipped != TraceFate::Landed || lens.surfaces[s].stop) {
      return clipped;
    }
    double cosIn = -Dot(normal, d);
    if (cosIn < 0.0) {
      normal = -1.0 * normal;
      cosIn = -cosIn;
    }
    const double reflectance =
        SurfaceReflectanceAt(n1, n2, lens.coating, route.wavelengthNm, cosIn);
    if (reflect) {
      d = d + (2.0 * cosIn) * normal;
      const int k = s == route.second ? 0 : 1;
      result->reflectCos[k] = cosIn;
      result->reflectance[k] = reflectance;
      result->transmission *= reflectance;
      return TraceFate::Landed;
    }
    double margin = 1.0;
    const bool refracted = Refract(n1 / n2, normal, cosIn, &d, &margin);
    if (margin < result->tirMargin) {
      result->tirMargin = margin;
    }
    result->margin[result->eventCount - 1] = margin;
    if (!refracted) {
      return TraceFate::TotalReflection;
    }
    result->transmission *= 1.0 - reflectance;
    if (tail) {
      result->tailTransmission *= 1.0 - reflectance;
    }
    return TraceFate::Landed;
  }

  TraceFate Forward(int from, int to) {
    for (int s = from; s <= to; ++s) {
      const TraceFate fate = Interact(s, IndexAfter(s - 1), IndexAfter(s), false);
      if (fate != TraceFate::Landed) {
        result->endedAt = s;
        return fate;
      }
    }
    return TraceFate::Landed;
  }

  TraceFate Backward(int from, int to) {
    for (int s = from; s >= to; --s) {
      const TraceFate fate = Interact(s, IndexAfter(s), IndexAfter(s - 1), false);
      if (fate != TraceFate::Landed) {
        result->endedAt = s;
        return fate;
      }
    }
    return TraceFate::Landed;
  }

  TraceFate Reflect(int s, double n1, double n2) {
    const TraceFate fate = Interact(s, n1, n2, true);
    if (fate != TraceFate::Landed) {
      result->endedAt = s;
    }
    return fate;
  }

  TraceFate Follow() {
    const int last = lens.count - 1;
    if (route.second < 0) {
      return Forward(0, last);
    }
    const int i = route.second, j = route.first;
    TraceFate fate = Forward(0, i - 1);
    if (fate == TraceFate::Landed) fate = Reflect(i, IndexAfter(i - 1), IndexAfter(i));
    if (fate == TraceFate::Landed) fate = Backward(i - 1, j + 1);
    if (fate == TraceFate::Landed) fate = Reflect(j, IndexAfter(j), IndexAfter(j - 1));
    result->turnX = p.x;
    result->turnY = p.y;
    result->turnDirX = d.x;
    result->turnDirY = d.y;
    tail = true;
    if (fate == TraceFate::Landed) fate = Forward(j + 1, last);
    return fate;
  }
};

}  // namespace

int TraceEventCount(const Lens& lens, const TraceRoute& route) {
  if (route.second < 0) {
    return lens.count;
  }
  return lens.count + 2 * (route.second - route.first);
}

void TurnToIris(double azimuth, double x, double y, double* irisX, double* irisY) {
  // The meridional +y is the rays' sideways travel, away from the light. On
  // the upright picture, as the lens is held, the light lies at `azimuth`, so
  // the rays travel towards azimuth + pi, and +y (at pi/2) turns by
  // a = azimuth + pi/2: cos a = -sin(azimuth), sin a = cos(azimuth).
  const double c = -std::sin(azimuth), s = std::cos(azimuth);
  *irisX = c * x - s * y;
  *irisY = s * x + c * y;
}

TraceFate TraceRay3d(const Lens& lens, const TraceRoute& route, const TraceClips& clips,
                     double x, double y, double tanTheta, TraceResult* result) {
  result->fate = TraceFate::Missed;
  result->endedAt = -1;
  result->landingX = result->landingY = 0.0;
  result->transmission = 1.0;
  result->reflectCos[0] = result->reflectCos[1] = 1.0;
  result->reflectance[0] = result->reflectance[1] = 1.0;
  result->eventCount = 0;
  result->stopCrossings = 0;
  result->overRim = 0.0;
  result->tirMargin = 1.0;
  result->exitCos = 0.0;
  result->turnX = result->turnY = result->turnDirX = result->turnDirY = 0.0;
  result->tailTransmission = 1.0;
  const double norm = std::sqrt(1.0 + tanTheta * tanTheta);
  Walk walk{lens, route, clips, result, {}, {x, y, 0.0}, {0.0, tanTheta / norm, 1.0 / norm}, false};
  double z = 0.0;
  for (int s = 0; s < lens.count; ++s) {
    walk.vertexZ[s] = z;
    z += lens.surfaces[s].thickness;
  }
  TraceFate fate = walk.Follow();
  if (fate == TraceFate::Landed) {
    const double imageZ = walk.vertexZ[lens.count - 1] + route.imageDistance;
    if (walk.d.z > 0.0) {
      const double s = (imageZ - walk.p.z) / walk.d.z;
      result->landingX = walk.p.x + s * walk.d.x;
      result->landingY = walk.p.y + s * walk.d.y;
      result->exitCos = walk.d.z;
      const bool finite = std::isfinite(result->landingX) && std::isfinite(result->landingY);
      fate = finite ? TraceFate::Landed : TraceFate::Missed;
    } else {
      fate = TraceFate::Missed;
    }
  }
  result->fate = fate;
  return fate;
}

double TraceTail(const TailFace* faces, int count, double imageZ, const double* p, const double* d,
                 double* landingX, double* landingY, double* cosIn, double* margin) {
  Vec at = {p[0], p[1], p[2]}, dir = {d[0], d[1], d[2]};
  double least = 1.0;
  for (int k = 0; k < count; ++k) {
    Vec met, normal;
    cosIn[k] = 1.0;
    margin[k] = 1.0;
    if (!Meet(faces[k].radius, faces[k].vertexZ, false, at, dir, &met, &normal)) {
      continue;
    }
    at = met;
    double c = -Dot(normal, dir);
    if (c < 0.0) {
      normal = -1.0 * normal;
      c = -c;
    }
    cosIn[k] = c;
    double m = 1.0;
    if (!Refract(faces[k].eta, normal, c, &dir, &m)) {
      // Along the face: the tangential part scaled by eta, no normal part.
      dir = faces[k].eta * dir + (faces[k].eta * c) * normal;
      const double length = std::sqrt(Dot(dir, dir));
      dir = (1.0 / length) * dir;
    }
    margin[k] = m;
    least = std::min(least, m);
  }
  const double dz = std::max(dir.z, kTailLeastCos);
  const double s = (imageZ - at.z) / dz;
  *landingX = at.x + s * dir.x;
  *landingY = at.y + s * dir.y;
  return least;
}

// The stop height of a direct ray is smooth in its entrance height; the
// secant method from the paraxial guess (the chief ray enters near -B_s t /
// A_s, here started at 0 and at a small step) converges in a few steps.
bool FindChiefRay(const Lens& lens, double wavelengthNm, double tanTheta, double* y) {
  const TraceRoute route = {-1, -1, wavelengthNm, 0.0};
  const TraceClips none = {false, 1.0, nullptr, 0.0};
  TraceResult result;
  const auto stopHeight = [&](double at, double* height) {
    TraceRay3d(lens, route, none, 0.0, at, tanTheta, &result);
    *height = result.stopCrossings > 0 ? result.stopY[0] : NAN;
    return result.stopCrossings > 0 && std::isfinite(*height);
  };
  double y0 = 0.0, y1 = 0.1 * (lens.surfaces[0].diameter / 2.0) * (tanTheta >= 0 ? -1 : 1);
  double h0 = 0.0, h1 = 0.0;
  if (!stopHeight(y0, &h0) || !stopHeight(y1, &h1)) {
    *y = y0;
    return false;
  }
  for (int step = 0; step < 30; ++step) {
    if (std::fabs(h1) < 1e-12 || h1 == h0) {
      break;
    }
    const double next = y1 - h1 * (y1 - y0) / (h1 - h0);
    y0 = y1;
    h0 = h1;
    y1 = next;
    if (!stopHeight(y1, &h1)) {
      *y = y1;
      return false;
    }
  }
  *y = y1;
  return std::fabs(h1) < 1e-9;
}
