#include "optics/real_trace.h"

#include <cmath>

#include "optics/paraxial.h"

namespace {

// A ray in the meridional plane: a point and a unit direction, z along the
// axis from the first surface's vertex, y up.
struct Ray {
  double z, y;
  double dz, dy;
};

struct Medium {
  const Lens& lens;
  double wavelength;

  // The index after surface `s` (-1: the air in front).
  double After(int s) const { return IndexAfterSurface(lens, s, wavelength); }
};

// Moves `ray` onto surface `s` (vertex at `vertexZ`), on the branch of its
// sphere through the vertex, and writes the surface's unit normal there,
// pointing along +z at the vertex. False when the ray misses the sphere or
// the meeting lies behind it (`anyDistance` allows that, for the entrance).
bool MeetSurface(double radius, double vertexZ, bool anyDistance, Ray* ray, double* nz,
                 double* ny) {
  double distance = 0.0;
  if (radius == 0.0) {
    if (ray->dz == 0.0) {
      return false;
    }
    distance = (vertexZ - ray->z) / ray->dz;
    *nz = 1.0;
    *ny = 0.0;
  } else {
    const double cz = vertexZ + radius;
    const double oz = ray->z - cz;
    const double oy = ray->y;
    const double half = oz * ray->dz + oy * ray->dy;
    const double rest = oz * oz + oy * oy - radius * radius;
    const double discriminant = half * half - rest;
    if (!(discriminant >= 0.0)) {
      return false;
    }
    const double root = std::sqrt(discriminant);
    // Of the two meetings, the one on the vertex's side of the centre.
    const double near = -half - root;
    const double far = -half + root;
    const double nearZ = oz + near * ray->dz;
    distance = (nearZ * radius < 0.0) ? near : far;
    const double pz = oz + distance * ray->dz;
    const double py = oy + distance * ray->dy;
    *nz = -pz / radius;
    *ny = -py / radius;
  }
  if (!anyDistance && distance < 0.0) {
    return false;
  }
  ray->z += distance * ray->dz;
  ray->y += distance * ray->dy;
  return std::isfinite(ray->z) && std::isfinite(ray->y);
}

// Snell's law in vector form, from index n1 into n2. False on total internal
// reflection.
bool Refract(double n1, double n2, double nz, double ny, Ray* ray) {
  double cosIn = ray->dz * nz + ray->dy * ny;
  if (cosIn < 0.0) {
    nz = -nz;
    ny = -ny;
    cosIn = -cosIn;
  }
  const double eta = n1 / n2;
  const double sinOutSquared = eta * eta * (1.0 - cosIn * cosIn);
  if (sinOutSquared > 1.0) {
    return false;
  }
  const double cosOut = std::sqrt(1.0 - sinOutSquared);
  const double along = cosOut - eta * cosIn;
  ray->dz = eta * ray->dz + along * nz;
  ray->dy = eta * ray->dy + along * ny;
  return true;
}

void Reflect(double nz, double ny, Ray* ray) {
  const double cosIn = ray->dz * nz + ray->dy * ny;
  ray->dz -= 2.0 * cosIn * nz;
  ray->dy -= 2.0 * cosIn * ny;
}

// The walk of one ray along a route, surface by surface.
struct Walk {
  const Lens& lens;
  Medium medium;
  double vertexZ[kMaxLensSurfaces];
  Ray ray;
  RealLanding* landing;
  bool entered;

  void Record(int s) {
    if (lens.surfaces[s].stop && landing->stopCrossings < kMaxRealStopHeights) {
      landing->stopHeights[landing->stopCrossings++] = ray.y;
    }
  }

  // Meets surface `s` and refracts from index n1 into n2 (or reflects).
  RealFate Interact(int s, double n1, double n2, bool reflect) {
    double nz = 0.0, ny = 0.0;
    if (!MeetSurface(lens.surfaces[s].radius, vertexZ[s], !entered, &ray, &nz, &ny)) {
      return RealFate::Missed;
    }
    entered = true;
    Record(s);
    if (reflect) {
      Reflect(nz, ny, &ray);
      return RealFate::Landed;
    }
    return Refract(n1, n2, nz, ny, &ray) ? RealFate::Landed : RealFate::TotalReflection;
  }

  RealFate Forward(int from, int to) {
    for (int s = from; s <= to; ++s) {
      const RealFate fate = Interact(s, medium.After(s - 1), medium.After(s), false);
      if (fate != RealFate::Landed) {
        return fate;
      }
    }
    return RealFate::Landed;
  }

  RealFate Backward(int from, int to) {
    for (int s = from; s >= to; --s) {
      const RealFate fate = Interact(s, medium.After(s), medium.After(s - 1), false);
      if (fate != RealFate::Landed) {
        return fate;
      }
    }
    return RealFate::Landed;
  }

  RealFate Follow(const RealRoute& route) {
    const int last = lens.count - 1;
    if (route.second < 0) {
      return Forward(0, last);
    }
    RealFate fate = Forward(0, route.second - 1);
    if (fate == RealFate::Landed) fate = Interact(route.second, 0.0, 0.0, true);
    if (fate == RealFate::Landed) fate = Backward(route.second - 1, route.first + 1);
    if (fate == RealFate::Landed) fate = Interact(route.first, 0.0, 0.0, true);
    if (fate == RealFate::Landed) fate = Forward(route.first + 1, last);
    return fate;
  }
};

}  // namespace

RealFate TraceRealRay(const Lens& lens, const RealRoute& route, double height, double slope,
                      RealLanding* landing) {
  *landing = {};
  const double norm = std::sqrt(1.0 + slope * slope);
  Walk walk{lens, {lens, route.wavelengthNm}, {}, {0.0, height, 1.0 / norm, slope / norm},
            landing, false};
  double z = 0.0;
  for (int s = 0; s < lens.count; ++s) {
    walk.vertexZ[s] = z;
    z += lens.surfaces[s].thickness;
  }
  const RealFate fate = walk.Follow(route);
  if (fate != RealFate::Landed) {
    return fate;
  }
  const Ray& ray = walk.ray;
  const double imageZ = walk.vertexZ[lens.count - 1] + route.imageDistance;
  if (!(ray.dz > 0.0)) {
    return RealFate::Missed;
  }
  landing->height = ray.y + (imageZ - ray.z) * ray.dy / ray.dz;
  return std::isfinite(landing->height) ? RealFate::Landed : RealFate::Missed;
}
