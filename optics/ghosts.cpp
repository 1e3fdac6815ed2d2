#include "optics/ghosts.h"

#include <algorithm>
#include <cmath>

#include "optics/coating.h"
#include "optics/landing_fit.h"
#include "optics/real_trace.h"

namespace {

constexpr double kSunHalfAngleDegrees = 0.265;
constexpr double kPi = 3.14159265358979323846;
// The widest light the landing fit covers: the corner of the demo's 800 x 600
// view with its 45-degree vertical field, atan(tan 22.5 deg * 5 / 3).
constexpr double kFitMaxDegrees = 34.7;

// One colour channel of one ghost being assembled: the matrix so far from the
// entrance, and the stop crossings met on the way.
struct PathWalk {
  const Lens& lens;
  double wavelength;
  int stop;
  RayMatrix m;
  GhostChannel* channel;

  double IndexAfter(int surface) const {
    if (surface < 0) {
      return 1.0;
    }
    const LensSurface& s = lens.surfaces[surface];
    return IndexAt(s.ior, s.abbe, wavelength);
  }

  void Step(const RayMatrix& step) { m = step * m; }

  void Cross(int surface) {
    if (surface == stop && channel->crossingCount < kMaxStopCrossings) {
      channel->crossings[channel->crossingCount++] = {m.a, m.b};
    }
  }

  // Forward, refracting at surfaces from..to and travelling between them.
  void Forward(int from, int to) {
    for (int s = from; s <= to; ++s) {
      if (s > from) {
        Step(Translation(lens.surfaces[s - 1].thickness));
      }
      Step(Refraction(IndexAfter(s - 1), IndexAfter(s), lens.surfaces[s].radius));
      Cross(s);
    }
  }

  // Backwards (in the turned frame: radii negated, the media swapped) from
  // just after reflecting at `from` to the surface `to`, refracting at every
  // surface strictly between them.
  void Backward(int from, int to) {
    for (int s = from - 1; s > to; --s) {
      Step(Translation(lens.surfaces[s].thickness));
      Step(Refraction(IndexAfter(s), IndexAfter(s - 1), -lens.surfaces[s].radius));
      Cross(s);
    }
    Step(Translation(lens.surfaces[to].thickness));
  }
};

double ReflectanceAt(const Lens& lens, int surface, double wavelength) {
  const auto index = [&](int s) {
    return s < 0 ? 1.0 : IndexAt(lens.surfaces[s].ior, lens.surfaces[s].abbe, wavelength);
  };
  return SurfaceReflectance(index(surface - 1), index(surface), lens.coating, wavelength);
}

// Light enters at surface 0, refracts up to `second`, reflects there, runs
// back to `first`, reflects again, and runs forward to the image plane.
GhostChannel BuildChannel(const Lens& lens, int first, int second, double wavelength,
                          int stop, double imageDistance) {
  GhostChannel channel{};
  PathWalk walk{lens, wavelength, stop, Translation(0.0), &channel};
  walk.Forward(0, second - 1);
  walk.Step(Translation(lens.surfaces[second - 1].thickness));
  walk.Step(Reflection(lens.surfaces[second].radius));
  walk.Backward(second, first);
  walk.Step(Reflection(-lens.surfaces[first].radius));
  walk.Step(Translation(lens.surfaces[first].thickness));
  walk.Forward(first + 1, lens.count - 1);
  walk.Step(Translation(imageDistance));
  channel.a = walk.m.a;
  channel.b = walk.m.b;
  channel.c = walk.m.c;
  channel.d = walk.m.d;
  channel.reflectance =
      ReflectanceAt(lens, first, wavelength) * ReflectanceAt(lens, second, wavelength);
  const LandingGrid grid = {lens.surfaces[0].diameter / 2.0,
                            std::tan(kFitMaxDegrees * kPi / 180.0)};
  FitLandingTerms(lens, {first, second, wavelength, imageDistance}, channel.a, channel.b, grid,
                  channel.cubic);
  return channel;
}

// The entrance heights that pass one crossing: centred on slope * t, within
// radius of it.
struct Disc {
  double slope;
  double radius;
};

Disc DiscOf(const StopCrossing& crossing, double stopRadius) {
  return {-crossing.ba / crossing.aa, stopRadius / std::fabs(crossing.aa)};
}

int DecidingCrossing(const GhostChannel& channel) {
  int best = 0;
  for (int k = 1; k < channel.crossingCount; ++k) {
    if (std::fabs(channel.crossings[k].aa) > std::fabs(channel.crossings[best].aa)) {
      best = k;
    }
  }
  return best;
}

struct Overlap {
  double centreOverT;  // the overlap's centre over t (its limit at t = 0)
  double halfLength;   // 0 or below when empty
  double smallest;     // the smallest disc's radius
};

// The overlap of every crossing's disc along the line through the light's
// offset, measured from the deciding disc's centre, so that near the axis
// (where that disc lies inside the others) the centre over t is exactly its
// slope, for every t down to 0. A crossing where the stop is conjugate to
// the entrance's infinity (aa = 0) passes every height or none.
Overlap OverlapOf(const GhostChannel& channel, double stopRadius, double t) {
  const StopCrossing& deciding = channel.crossings[DecidingCrossing(channel)];
  if (deciding.aa == 0.0) {
    return {0.0, 0.0, 0.0};
  }
  const Disc decider = DiscOf(deciding, stopRadius);
  double low = -decider.radius;
  double high = decider.radius;
  for (int k = 0; k < channel.crossingCount; ++k) {
    const StopCrossing& crossing = channel.crossings[k];
    if (crossing.aa == 0.0) {
      high = std::fabs(crossing.ba * t) > stopRadius ? low : high;
      continue;
    }
    const Disc disc = DiscOf(crossing, stopRadius);
    const double offset = (disc.slope - decider.slope) * t;
    low = std::max(low, offset - disc.radius);
    high = std::min(high, offset + disc.radius);
  }
  const double middle = (low + high) / 2.0;
  const double centreOverT = decider.slope + (middle == 0.0 ? 0.0 : middle / t);
  return {centreOverT, (high - low) / 2.0, decider.radius};
}

// Where the kept rays land: the interval of entrance heights centred on
// centreOverT * t, of half-length h, carried through H. In u, the height from
// that centre, H = p0 + p1 u + p2 u^2 + p3 u^3, with p0 = t q0 and p2 = t q2
// (H is odd), so the centre over t is found without dividing by t.
struct Landing {
  double centreOverT;  // the midpoint of H's range over the interval, over t
  double halfRange;    // half of that range, mm
};

Landing LandingOf(const GhostChannel& channel, double centreOverT, double h, double t) {
  const double* k = channel.cubic;
  const double s = centreOverT;
  const double p3 = k[0];
  const double q2 = 3.0 * k[0] * s + k[1];
  const double p2 = t * q2;
  const double p1 = channel.a + t * t * ((3.0 * k[0] * s + 2.0 * k[1]) * s + k[2]);
  const double q0 = channel.a * s + channel.b + t * t * (((k[0] * s + k[1]) * s + k[2]) * s + k[3]);
  const auto at = [&](double u) { return t * q0 + ((p3 * u + p2) * u + p1) * u; };
  // The ends, then H's turning points inside (3 p3 u^2 + 2 p2 u + p1 = 0).
  double u[4] = {-h, h, 0.0, 0.0};
  int count = 2;
  const double discriminant = p2 * p2 - 3.0 * p3 * p1;
  if (p3 != 0.0 && discriminant > 0.0) {
    const double q = -(p2 + std::copysign(std::sqrt(discriminant), p2));
    u[count++] = q / (3.0 * p3);
    u[count++] = q != 0.0 ? p1 / q : -u[2];
  } else if (p3 == 0.0 && p2 != 0.0) {
    u[count++] = -p1 / (2.0 * p2);
  }
  int high = 0, low = 0;
  double top = at(u[0]), bottom = top;
  for (int i = 1; i < count; ++i) {
    if (i >= 2 && !(std::fabs(u[i]) < h)) continue;
    const double value = at(u[i]);
    if (value > top) { top = value; high = i; }
    if (value < bottom) { bottom = value; low = i; }
  }
  const double x = u[high], y = u[low];
  // (x + y) / t: 0 for the two ends, -2 q2 / (3 p3) for the two turning points.
  double sumOverT = 0.0;
  if (high >= 2 && low >= 2 && count == 4) {
    sumOverT = -2.0 * q2 / (3.0 * p3);
  } else if ((high >= 2 || low >= 2) && t != 0.0) {
    sumOverT = (x + y) / t;
  }
  const double middle =
      q0 + 0.5 * sumOverT * (p1 + p3 * (x * x - x * y + y * y)) + 0.5 * q2 * (x * x + y * y);
  return {middle, 0.5 * (top - bottom)};
}

}  // namespace

bool BuildGhostSystem(const Lens& lens, double fnumber, GhostSystem* system) {
  const int stop = StopIndex(lens);
  const LensFocus green = FocusOf(lens, kChannelWavelengthNm[1]);
  if (stop < 0 || !green.focuses) {
    return false;
  }
  system->imageDistance = green.bfd;
  for (int c = 0; c < kLensChannels; ++c) {
    system->efl[c] = FocusOf(lens, kChannelWavelengthNm[c]).efl;
  }
  system->count = 0;
  for (int second = 1; second < lens.count; ++second) {
    for (int first = 0; first < second; ++first) {
      if (first == stop || second == stop) {
        continue;
      }
      GhostPath& ghost = system->ghosts[system->count++];
      ghost.first = first;
      ghost.second = second;
      for (int c = 0; c < kLensChannels; ++c) {
        ghost.channels[c] = BuildChannel(lens, first, second, kChannelWavelengthNm[c], stop,
                                         system->imageDistance);
      }
    }
  }
  system->sunImageRadius = green.efl * std::tan(kSunHalfAngleDegrees * kPi / 180.0);
  system->exposure = lens.exposure;
  SetGhostFNumber(lens, fnumber, system);
  return true;
}

void SetGhostFNumber(const Lens& lens, double fnumber, GhostSystem* system) {
  system->stopRadius = StopRadiusAt(lens, fnumber);
}

// Ghosts mirror with the light: H is odd, so the ratio, radius and intensity
// at -t are those at t.
void ComputeGhosts(const GhostSystem& system, double tanTheta, GhostImage* images) {
  const double t = std::fabs(tanTheta);
  for (int g = 0; g < system.count; ++g) {
    const GhostPath& ghost = system.ghosts[g];
    GhostImage& image = images[g];
    for (int c = 0; c < kLensChannels; ++c) {
      const GhostChannel& channel = ghost.channels[c];
      const Overlap overlap = OverlapOf(channel, system.stopRadius, t);
      const double h = std::max(overlap.halfLength, 0.0);
      const Landing landing = LandingOf(channel, overlap.centreOverT, h, t);
      image.ratio[c] = landing.centreOverT / system.efl[c];
      if (!(overlap.halfLength > 0.0)) {
        image.radius[c] = 0.0;
        image.intensity[c] = 0.0;
        continue;
      }
      const double radius = landing.halfRange;
      const double spread = h / std::max(radius, system.sunImageRadius);
      const double share = (h / overlap.smallest) * (h / overlap.smallest);
      image.radius[c] = radius;
      image.intensity[c] = channel.reflectance * spread * spread * share * system.exposure;
    }
    const GhostChannel& green = ghost.channels[1];
    const StopCrossing& decider = green.crossings[DecidingCrossing(green)];
    image.rotated = green.a * decider.aa < 0.0;
  }
}
