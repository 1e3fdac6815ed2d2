#include "tests/optics/exact_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trace {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFLineNm = 486.1;
constexpr double kCLineNm = 656.3;
constexpr double kTinyHeight = 1e-4;  // mm: a paraxial ray, exact to rounding over 1e-8

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Unit(Vec3 a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }

// Which faces a single-layer coating covers: those between glass and air.
bool GlassAir(double n1, double n2) { return (n1 == 1.0) != (n2 == 1.0); }

// One step of a path: meet surface `k`, then refract through it (forward or
// backward) or reflect off it.
enum class Step { Forward, Backward, Reflect };

struct Walk {
  const TraceSetup& setup;
  Ray ray;
  TracedRay result;
  bool arrivingForward;  // the ray's direction of travel along the lens's order

  // The reflectance of surface k for the ray meeting it at `cosIn`, from the
  // medium it is in (n1) towards the other side (n2).
  double Reflectance(int k, double n1, double n2, double cosIn) const {
    const LensCoating& coating = setup.lens.coating;
    if (coating.kind == CoatingKind::QuarterWave && GlassAir(n1, n2) && !setup.lens.surfaces[k].stop) {
      return CoatedReflectance(n1, n2, cosIn, coating.ior, coating.wavelength, setup.wavelengthNm);
    }
    return FresnelReflectance(n1, n2, cosIn);
  }

  bool Lose(Fate fate, int k) {
    result.fate = fate;
    result.lostAt = k;
    result.transmission = 0.0;
    return false;
  }

  // The clear semi-diameter, or at the stop the iris's opening.
  bool Passes(int k, Vec3 hit) {
    const LensSurface& s = setup.lens.surfaces[k];
    if (s.stop) {
      if (result.stopCount < kMaxStopCrossings) {
        result.stopX[result.stopCount] = hit.x;
        result.stopY[result.stopCount] = hit.y;
        ++result.stopCount;
      }
      if (setup.iris.housingRadius <= 0.0) {
        return true;
      }
      const double c = std::cos(setup.irisTurn), sn = std::sin(setup.irisTurn);
      return InsideIris(setup.iris, c * hit.x - sn * hit.y, sn * hit.x + c * hit.y);
    }
    if (!setup.clipRims && k != 0) {
      return true;
    }
    return hit.x * hit.x + hit.y * hit.y <= 0.25 * s.diameter * s.diameter;
  }

  bool Visit(int k, Step step) {
    Vec3 hit, normal;
    if (!Intersect(setup, k, ray, &hit, &normal)) {
      return Lose(Fate::Missed, k);
    }
    ray.at = hit;
    if (!Passes(k, hit)) {
      return Lose(setup.lens.surfaces[k].stop ? Fate::Stopped : Fate::Clipped, k);
    }
    // The media on the ray's side and beyond, by its direction of travel.
    const double n1 = arrivingForward ? setup.index[k] : setup.index[k + 1];
    const double n2 = arrivingForward ? setup.index[k + 1] : setup.index[k];
    const double cosIn = std::fabs(Dot(ray.dir, normal));
    if (step == Step::Reflect) {
      result.transmission *= Reflectance(k, n1, n2, cosIn);
      ray.dir = Reflect(ray.dir, normal);
      arrivingForward = !arrivingForward;
      return true;
    }
    double cosRefracted = 0.0;
    if (!Refract(ray.dir, normal, n1, n2, &ray.dir, &cosRefracted)) {
      return Lose(Fate::TotalReflection, k);
    }
    result.transmission *= 1.0 - Reflectance(k, n1, n2, cosIn);
    return true;
  }

  bool Run(int from, int to, Step step) {
    const int delta = from <= to ? 1 : -1;
    for (int k = from; k != to + delta; k += delta) {
      if (!Visit(k, step)) {
        return false;
      }
    }
    return true;
  }

  // Forward to `back`, reflected, backward to `front`, reflected, and
  // forward out of the lens; or straight through for the direct path.
  bool Follow(Path path) {
    const int last = setup.lens.count - 1;
    if (path.back < 0) {
      return Run(0, last, Step::Forward);
    }
    return (path.back == 0 || Run(0, path.back - 1, Step::Forward)) && Visit(path.back, Step::Reflect) &&
           (path.back - 1 < path.front + 1 || Run(path.back - 1, path.front + 1, Step::Backward)) &&
           Visit(path.front, Step::Reflect) && (path.front == last || Run(path.front + 1, last, Step::Forward));
  }
};

// The first surface's semi-diameter plus a margin: a starting point that far
// back along the ray lies in front of the first surface's cap.
double StartBack(const Lens& lens) { return lens.surfaces[0].diameter + 1.0; }

// The stop's semi-diameter at full aperture, 0 when there is no stop.
double StopSemiDiameter(const Lens& lens) {
  for (int k = 0; k < lens.count; ++k) {
    if (lens.surfaces[k].stop) {
      return 0.5 * lens.surfaces[k].diameter;
    }
  }
  return 0.0;
}

// A setup with nothing clipping but the front rim and no focus yet.
TraceSetup FreeSetup(const Lens& lens, double wavelengthNm) {
  TraceSetup setup{};
  setup.lens = lens;
  setup.wavelengthNm = wavelengthNm;
  setup.stop = -1;
  setup.index[0] = 1.0;
  double z = 0.0;
  for (int k = 0; k < lens.count; ++k) {
    setup.vertexZ[k] = z;
    z += lens.surfaces[k].thickness;
    setup.index[k + 1] = TraceIndex(lens.surfaces[k].ior, lens.surfaces[k].abbe, wavelengthNm);
    setup.stop = lens.surfaces[k].stop ? k : setup.stop;
  }
  setup.index[lens.count] = 1.0;  // the image space is air
  setup.clipRims = false;
  setup.imageZ = z;
  return setup;
}

}  // namespace

double TraceIndex(double indexD, double abbe, double wavelengthNm) {
  if (abbe <= 0.0 || indexD == 1.0) {
    return indexD;
  }
  // n_F - n_C = B (1/F^2 - 1/C^2) = (n_d - 1) / V; then A from n_d.
  const double b = (indexD - 1.0) / abbe / (1.0 / (kFLineNm * kFLineNm) - 1.0 / (kCLineNm * kCLineNm));
  const double a = indexD - b / (kDLineNm * kDLineNm);
  return a + b / (wavelengthNm * wavelengthNm);
}

bool Refract(Vec3 dir, Vec3 normal, double n1, double n2, Vec3* out, double* cosIn) {
  if (Dot(dir, normal) > 0.0) {
    normal = -1.0 * normal;  // facing the incoming ray
  }
  const double c = -Dot(dir, normal);
  const double eta = n1 / n2;
  const double cosOutSquared = 1.0 - eta * eta * (1.0 - c * c);
  *cosIn = c;
  if (cosOutSquared < 0.0) {
    return false;
  }
  *out = Unit(eta * dir + (eta * c - std::sqrt(cosOutSquared)) * normal);
  return true;
}

Vec3 Reflect(Vec3 dir, Vec3 normal) { return dir - (2.0 * Dot(dir, normal)) * normal; }

double FresnelReflectance(double n1, double n2, double cosIn) {
  const double sinOut = n1 / n2 * std::sqrt(std::max(0.0, 1.0 - cosIn * cosIn));
  if (sinOut >= 1.0) {
    return 1.0;
  }
  const double cosOut = std::sqrt(1.0 - sinOut * sinOut);
  const double rs = (n1 * cosIn - n2 * cosOut) / (n1 * cosIn + n2 * cosOut);
  const double rp = (n2 * cosIn - n1 * cosOut) / (n2 * cosIn + n1 * cosOut);
  return 0.5 * (rs * rs + rp * rp);
}

double CoatedReflectance(double n1, double n2, double cosIn, double layerIndex, double designNm,
                         double wavelengthNm) {
  // n sin(angle) is the same in every medium (Snell); beyond the far side's
  // critical angle nothing is transmitted, so, the films being lossless,
  // everything is reflected.
  const double invariant = n1 * std::sqrt(std::max(0.0, 1.0 - cosIn * cosIn));
  if (invariant >= n2) {
    return 1.0;
  }
  const double nc = layerIndex;
  const double cos1 = cosIn;
  const double cosC = std::sqrt(1.0 - (invariant / nc) * (invariant / nc));
  const double cos2 = std::sqrt(1.0 - (invariant / n2) * (invariant / n2));
  // The phase the wave gains across the layer and back, 4 pi nc d cos(theta_c) / lambda,
  // with d = designNm / (4 nc): pi at the design wavelength at normal incidence.
  const double phase = kPi * designNm * cosC / wavelengthNm;
  // Airy's sum of the layer's multiple reflections, for real amplitudes r1, r2:
  // |r|^2 = (r1^2 + r2^2 + 2 r1 r2 cos phase) / (1 + r1^2 r2^2 + 2 r1 r2 cos phase).
  const auto layered = [phase](double r1, double r2) {
    const double cross = 2.0 * r1 * r2 * std::cos(phase);
    return (r1 * r1 + r2 * r2 + cross) / (1.0 + r1 * r1 * r2 * r2 + cross);
  };
  const double s1 = (n1 * cos1 - nc * cosC) / (n1 * cos1 + nc * cosC);
  const double s2 = (nc * cosC - n2 * cos2) / (nc * cosC + n2 * cos2);
  const double p1 = (nc * cos1 - n1 * cosC) / (nc * cos1 + n1 * cosC);
  const double p2 = (n2 * cosC - nc * cos2) / (n2 * cosC + nc * cos2);
  return 0.5 * (layered(s1, s2) + layered(p1, p2));
}

bool Intersect(const TraceSetup& setup, int k, const Ray& ray, Vec3* hit, Vec3* normal) {
  const double vertex = setup.vertexZ[k];
  const double radius = setup.lens.surfaces[k].radius;
  if (radius == 0.0) {
    if (ray.dir.z == 0.0) {
      return false;
    }
    const double s = (vertex - ray.at.z) / ray.dir.z;
    if (!(s > 0.0)) {
      return false;
    }
    *hit = ray.at + s * ray.dir;
    *normal = {0.0, 0.0, 1.0};
    return true;
  }
  // |at + s dir - centre|^2 = R^2 with |dir| = 1: s^2 + 2 b s + c = 0, roots
  // taken without cancellation, q = -b - sign(b) sqrt(b^2 - c), s = q and c / q.
  const Vec3 centre = {0.0, 0.0, vertex + radius};
  const Vec3 fromCentre = ray.at - centre;
  const double b = Dot(ray.dir, fromCentre);
  const double c = Dot(fromCentre, fromCentre) - radius * radius;
  const double discriminant = b * b - c;
  if (discriminant < 0.0) {
    return false;
  }
  const double q = -b - std::copysign(std::sqrt(discriminant), b);
  double roots[2] = {q, q != 0.0 ? c / q : 0.0};
  if (roots[1] < roots[0]) {
    std::swap(roots[0], roots[1]);
  }
  // The first meeting ahead of the ray on the vertex's side of the centre:
  // the vertex lies at centre - R on the axis, so there (z - centre z) R < 0.
  for (const double s : roots) {
    if (!(s > 0.0)) {
      continue;
    }
    const Vec3 point = ray.at + s * ray.dir;
    if ((point.z - centre.z) * radius < 0.0) {
      *hit = point;
      *normal = (1.0 / std::fabs(radius)) * (point - centre);
      return true;
    }
  }
  return false;
}

TracedRay TraceFrom(const TraceSetup& setup, Path path, Ray start) {
  Walk walk{setup, start, TracedRay{}, true};
  walk.result.fate = Fate::Kept;
  walk.result.lostAt = -1;
  walk.result.transmission = 1.0;
  if (!walk.Follow(path)) {
    return walk.result;
  }
  walk.result.out = walk.ray;
  if (walk.ray.dir.z <= 0.0) {
    walk.Lose(Fate::Missed, setup.lens.count);  // it leaves the lens backwards
    return walk.result;
  }
  const double s = (setup.imageZ - walk.ray.at.z) / walk.ray.dir.z;
  walk.result.landing = walk.ray.at + s * walk.ray.dir;
  return walk.result;
}

TracedRay TraceRay(const TraceSetup& setup, Path path, double x, double y, double theta) {
  const Vec3 dir = {0.0, std::sin(theta), std::cos(theta)};
  const Vec3 entrance = {x, y, 0.0};
  return TraceFrom(setup, path, Ray{entrance - StartBack(setup.lens) * dir, dir});
}

TracedFocus TraceFocus(const Lens& lens, double wavelengthNm) {
  const TraceSetup setup = FreeSetup(lens, wavelengthNm);
  const TracedRay ray = TraceRay(setup, kDirect, 0.0, kTinyHeight, 0.0);
  const double slope = ray.out.dir.y / ray.out.dir.z;
  const double crossingZ = ray.out.at.z - ray.out.at.y / slope;
  TracedFocus focus{-kTinyHeight / slope, crossingZ - setup.vertexZ[lens.count - 1], 0.0};
  if (ray.stopCount > 0) {
    focus.pupilRadius = StopSemiDiameter(lens) / std::fabs(ray.stopY[0] / kTinyHeight);
  }
  return focus;
}

TraceSetup MakeSetup(const Lens& lens, double wavelengthNm, double focusNm) {
  TraceSetup setup = FreeSetup(lens, wavelengthNm);
  setup.clipRims = true;
  setup.iris = OpenIris(0, 0.0, 0.0, StopSemiDiameter(lens), 1.0);
  setup.imageZ = setup.vertexZ[lens.count - 1] + TraceFocus(lens, focusNm).bfd;
  return setup;
}

double ChiefEntrance(const TraceSetup& setup, double theta) {
  TraceSetup free = setup;
  free.clipRims = false;
  free.iris.housingRadius = 0.0;
  const auto stopY = [&](double y) {
    const TracedRay ray = TraceRay(free, kDirect, 0.0, y, theta);
    return ray.stopCount > 0 ? ray.stopY[0] : std::numeric_limits<double>::quiet_NaN();
  };
  double y0 = 0.0, y1 = -1.0;
  double s0 = stopY(y0), s1 = stopY(y1);
  for (int step = 0; step < 60 && std::fabs(s1) > 1e-13 && s1 != s0; ++step) {
    const double y2 = y1 - s1 * (y1 - y0) / (s1 - s0);
    y0 = y1;
    s0 = s1;
    y1 = y2;
    s1 = stopY(y1);
  }
  return y1;
}

double ChiefImageY(const TraceSetup& setup, double theta) {
  TraceSetup free = setup;
  free.clipRims = false;
  free.iris.housingRadius = 0.0;
  const TracedRay ray = TraceRay(free, kDirect, 0.0, ChiefEntrance(setup, theta), theta);
  return ray.fate == Fate::Kept ? ray.landing.y : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace trace
