#include "tests/optics/exact_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trace {

namespace {

constexpr double kFLineNm = 486.1;
constexpr double kCLineNm = 656.3;
constexpr double kDLineNm = 587.6;
constexpr int kMaxCrossings = 4;

Vec2 operator+(Vec2 a, Vec2 b) { return {a.z + b.z, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.z - b.z, a.y - b.y}; }
Vec2 operator*(double s, Vec2 a) { return {s * a.z, s * a.y}; }
double Dot(Vec2 a, Vec2 b) { return a.z * b.z + a.y * b.y; }
Vec2 Unit(Vec2 a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }

// The index before surface `index` (air in front of the lens) and after it.
double IndexBefore(const TraceLens& lens, int index, double nm) {
  return index == 0 ? 1.0 : TraceIndex(lens[index - 1].ior, lens[index - 1].abbe, nm);
}
double IndexAfter(const TraceLens& lens, int index, double nm) {
  return TraceIndex(lens[index].ior, lens[index].abbe, nm);
}

// The heights at which a ray crossed the stop, in order.
struct StopHeights {
  double height[kMaxCrossings];
  int count = 0;
};

// One ray's walk through the lens along a path.
struct Walk {
  const TraceLens& lens;
  double nm;
  double stopRadius;  // 0: not checked
  Ray ray;
  StopHeights stops;

  // Meets surface `index`, then refracts through it (forward or backward)
  // or reflects off it.
  Fate Visit(int index, bool forward, bool reflect) {
    Vec2 hit, normal;
    if (!Intersect(lens, index, ray, &hit, &normal)) {
      return Fate::Missed;
    }
    ray.at = hit;
    if (lens[index].stop && stops.count < kMaxCrossings) {
      stops.height[stops.count++] = hit.y;
    }
    if (lens[index].stop && stopRadius > 0.0 && std::fabs(hit.y) > stopRadius) {
      return Fate::Stopped;
    }
    if (reflect) {
      ray.dir = Reflect(ray.dir, normal);
      return Fate::Kept;
    }
    const double before = IndexBefore(lens, index, nm);
    const double after = IndexAfter(lens, index, nm);
    const bool passes = forward ? Refract(ray.dir, normal, before, after, &ray.dir)
                                : Refract(ray.dir, normal, after, before, &ray.dir);
    return passes ? Fate::Kept : Fate::TotalReflection;
  }

  // Refracts through surfaces from..to (inclusive), forward (from <= to) or
  // backward (from >= to).
  Fate Run(int from, int to, bool forward) {
    const int step = forward ? 1 : -1;
    for (int index = from; index != to + step; index += step) {
      const Fate fate = Visit(index, forward, false);
      if (fate != Fate::Kept) {
        return fate;
      }
    }
    return Fate::Kept;
  }

  // Forward to `second`, back to `first`, forward out of the lens; or
  // straight through for the direct path.
  Fate Follow(Path path) {
    const int last = static_cast<int>(lens.size()) - 1;
    if (path.second < 0) {
      return Run(0, last, true);
    }
    Fate fate = path.second > 0 ? Run(0, path.second - 1, true) : Fate::Kept;
    if (fate == Fate::Kept) fate = Visit(path.second, false, true);
    if (fate == Fate::Kept && path.second - 1 > path.first) fate = Run(path.second - 1, path.first + 1, false);
    if (fate == Fate::Kept) fate = Visit(path.first, false, true);
    if (fate == Fate::Kept) fate = Run(path.first + 1, last, true);
    return fate;
  }
};

Walk StartWalk(const TraceLens& lens, double nm, double stopRadius, double entranceHeight,
               double theta) {
  return Walk{lens, nm, stopRadius, Ray{{0.0, entranceHeight}, {std::cos(theta), std::sin(theta)}}, {}};
}

double LastVertexZ(const TraceLens& lens) { return VertexZ(lens, static_cast<int>(lens.size()) - 1); }

// The direct ray's height at its first stop crossing, for a stop-free walk.
double StopHeight(const TraceLens& lens, double nm, double entranceHeight, double theta) {
  Walk walk = StartWalk(lens, nm, 0.0, entranceHeight, theta);
  walk.Follow(kDirect);
  return walk.stops.count > 0 ? walk.stops.height[0] : std::numeric_limits<double>::quiet_NaN();
}

// Whether a fan ray is kept, and where it lands.
struct FanRay {
  Fate fate;
  double height;
};
FanRay TraceFanRay(const TraceSetup& setup, Path path, double entranceHeight, double theta) {
  FanRay ray{};
  ray.fate = TraceToImage(setup, path, entranceHeight, theta, &ray.height);
  return ray;
}

// Narrows [outside, inside] (a lost ray's height and a kept one's) to the edge
// of the kept rays; returns the kept side.
double KeptEdge(const TraceSetup& setup, Path path, double theta, double outside, double inside) {
  for (int step = 0; step < 60; ++step) {
    const double middle = 0.5 * (outside + inside);
    if (TraceFanRay(setup, path, middle, theta).fate == Fate::Kept) {
      inside = middle;
    } else {
      outside = middle;
    }
  }
  return inside;
}

}  // namespace

double TraceIndex(double indexD, double abbe, double wavelengthNm) {
  if (abbe <= 0.0 || indexD == 1.0) {
    return indexD;
  }
  // n_F - n_C = B (1/F^2 - 1/C^2) = (n_d - 1) / V
  const double b = (indexD - 1.0) / abbe / (1.0 / (kFLineNm * kFLineNm) - 1.0 / (kCLineNm * kCLineNm));
  const double a = indexD - b / (kDLineNm * kDLineNm);
  return a + b / (wavelengthNm * wavelengthNm);
}

bool Refract(Vec2 dir, Vec2 normal, double n1, double n2, Vec2* out) {
  if (Dot(dir, normal) > 0.0) {
    normal = -1.0 * normal;  // facing the incoming ray
  }
  const double cosIn = -Dot(dir, normal);
  const double eta = n1 / n2;
  const double cosOutSquared = 1.0 - eta * eta * (1.0 - cosIn * cosIn);
  if (cosOutSquared < 0.0) {
    return false;
  }
  *out = Unit(eta * dir + (eta * cosIn - std::sqrt(cosOutSquared)) * normal);
  return true;
}

Vec2 Reflect(Vec2 dir, Vec2 normal) { return dir - (2.0 * Dot(dir, normal)) * normal; }

double VertexZ(const TraceLens& lens, int index) {
  double z = 0.0;
  for (int k = 0; k < index; ++k) {
    z += lens[k].thickness;
  }
  return z;
}

bool Intersect(const TraceLens& lens, int index, const Ray& ray, Vec2* hit, Vec2* normal) {
  const Vec2 vertex = {VertexZ(lens, index), 0.0};
  const double radius = lens[index].radius;
  if (radius == 0.0) {
    if (std::fabs(ray.dir.z) < 1e-12) {
      return false;
    }
    *hit = ray.at + ((vertex.z - ray.at.z) / ray.dir.z) * ray.dir;
    *normal = {1.0, 0.0};
    return true;
  }
  // |at + s dir - centre|^2 = R^2: s^2 + 2 b s + c = 0 with a unit dir.
  const Vec2 centre = {vertex.z + radius, 0.0};
  const Vec2 fromCentre = ray.at - centre;
  const double b = Dot(ray.dir, fromCentre);
  const double c = Dot(fromCentre, fromCentre) - radius * radius;
  const double discriminant = b * b - c;
  if (discriminant < 0.0) {
    return false;
  }
  // Both roots without cancellation; the surface is the one nearer its vertex.
  const double q = -b - std::copysign(std::sqrt(discriminant), b);
  const double roots[2] = {q, q != 0.0 ? c / q : 0.0};
  Vec2 best = ray.at + roots[0] * ray.dir;
  const Vec2 other = ray.at + roots[1] * ray.dir;
  if (Dot(other - vertex, other - vertex) < Dot(best - vertex, best - vertex)) {
    best = other;
  }
  // The vertex's half of the sphere: the hit lies on the vertex's side of the centre.
  if ((best.z - centre.z) * radius >= 0.0) {
    return false;
  }
  *hit = best;
  *normal = (1.0 / std::fabs(radius)) * (best - centre);
  return true;
}

Fate TraceThrough(const TraceLens& lens, double wavelengthNm, double stopRadius, Path path,
                  double entranceHeight, double theta, Ray* out) {
  Walk walk = StartWalk(lens, wavelengthNm, stopRadius, entranceHeight, theta);
  const Fate fate = walk.Follow(path);
  *out = walk.ray;
  return fate;
}

int TraceStopHeights(const TraceLens& lens, double wavelengthNm, Path path, double entranceHeight,
                     double theta, double* heights, int capacity) {
  Walk walk = StartWalk(lens, wavelengthNm, 0.0, entranceHeight, theta);
  walk.Follow(path);
  const int count = std::min(walk.stops.count, capacity);
  std::copy(walk.stops.height, walk.stops.height + count, heights);
  return count;
}

Fate TraceToImage(const TraceSetup& setup, Path path, double entranceHeight, double theta,
                  double* height) {
  Ray ray{};
  const Fate fate = TraceThrough(setup.lens, setup.wavelengthNm, setup.stopRadius, path,
                                 entranceHeight, theta, &ray);
  if (fate != Fate::Kept) {
    return fate;
  }
  if (ray.dir.z <= 0.0) {
    return Fate::Missed;  // leaves the lens backwards
  }
  const double imageZ = LastVertexZ(setup.lens) + setup.imageDistance;
  *height = ray.at.y + (imageZ - ray.at.z) / ray.dir.z * ray.dir.y;
  return Fate::Kept;
}

TracedFocus TraceFocus(const TraceLens& lens, double wavelengthNm) {
  constexpr double kHeight = 1e-3;
  Ray ray{};
  TraceThrough(lens, wavelengthNm, 0.0, kDirect, kHeight, 0.0, &ray);
  const double slope = ray.dir.y / ray.dir.z;
  const double crossingZ = ray.at.z - ray.at.y / slope;
  return {-kHeight / slope, crossingZ - LastVertexZ(lens)};
}

double TraceStopRadius(const TraceLens& lens, double wavelengthNm, double fnumber,
                       double fullStopRadius) {
  constexpr double kHeight = 1e-3;
  const double pupilRadius = TraceFocus(lens, wavelengthNm).efl / (2.0 * fnumber);
  const double stopPerEntrance = std::fabs(StopHeight(lens, wavelengthNm, kHeight, 0.0) / kHeight);
  return std::min(fullStopRadius, pupilRadius * stopPerEntrance);
}

TraceSetup MakeSetup(const TraceLens& lens, double wavelengthNm, double fnumber,
                     double fullStopRadius) {
  // An f-number is stated at the d line, as catalogues do.
  return {lens, wavelengthNm, TraceStopRadius(lens, kDLineNm, fnumber, fullStopRadius),
          TraceFocus(lens, wavelengthNm).bfd};
}

double ChiefImageHeight(const TraceSetup& setup, double theta) {
  // Secant steps on the entrance height until the ray meets the stop's centre.
  double h0 = 0.0, h1 = 1.0;
  double s0 = StopHeight(setup.lens, setup.wavelengthNm, h0, theta);
  double s1 = StopHeight(setup.lens, setup.wavelengthNm, h1, theta);
  for (int step = 0; step < 60 && std::fabs(s1) > 1e-13 && s1 != s0; ++step) {
    const double h2 = h1 - s1 * (h1 - h0) / (s1 - s0);
    h0 = h1;
    s0 = s1;
    h1 = h2;
    s1 = StopHeight(setup.lens, setup.wavelengthNm, h1, theta);
  }
  double height = std::numeric_limits<double>::quiet_NaN();
  TraceToImage(setup, kDirect, h1, theta, &height);
  return height;
}

TracedSpot TraceSpot(const TraceSetup& setup, Path path, double theta) {
  constexpr int kCoarseRays = 8001;
  constexpr int kFineRays = 4001;
  const double halfWidth = 0.5 * setup.lens[0].diameter;
  const double spacing = 2.0 * halfWidth / (kCoarseRays - 1);
  TracedSpot spot{false, 0.0, 0.0, 0, 0.0, 0, 0};
  int firstKept = -1, lastKept = -1;
  for (int i = 0; i < kCoarseRays; ++i) {
    const Fate fate = TraceFanRay(setup, path, -halfWidth + i * spacing, theta).fate;
    spot.totalReflections += fate == Fate::TotalReflection ? 1 : 0;
    if (fate == Fate::Kept) {
      firstKept = firstKept < 0 ? i : firstKept;
      lastKept = i;
    }
  }
  if (firstKept < 0) {
    return spot;
  }
  // The kept rays' edges found exactly, then a fine fan between them.
  const double low = -halfWidth + firstKept * spacing;
  const double high = -halfWidth + lastKept * spacing;
  const double from = firstKept > 0 ? KeptEdge(setup, path, theta, low - spacing, low) : low;
  const double to = lastKept < kCoarseRays - 1 ? KeptEdge(setup, path, theta, high + spacing, high) : high;
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -lowest;
  bool previousKept = false;
  for (int i = 0; i < kFineRays; ++i) {
    const FanRay ray = TraceFanRay(setup, path, from + (to - from) * i / (kFineRays - 1), theta);
    const bool kept = ray.fate == Fate::Kept;
    if (kept) {
      lowest = std::min(lowest, ray.height);
      highest = std::max(highest, ray.height);
      ++spot.kept;
    }
    spot.pieces += kept && !previousKept ? 1 : 0;
    previousKept = kept;
  }
  spot.followed = spot.kept > 0;
  spot.centralRay = TraceFanRay(setup, path, 0.5 * (from + to), theta).height;
  spot.centre = 0.5 * (lowest + highest);
  spot.radius = 0.5 * (highest - lowest);
  return spot;
}

}  // namespace trace
