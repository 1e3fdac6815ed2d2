#include "optics/ghosts.h"

#include <algorithm>
#include <cmath>

#include "optics/coating.h"

namespace {

constexpr double kSunHalfAngleDegrees = 0.265;
constexpr double kPi = 3.14159265358979323846;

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

void ComputeGhosts(const GhostSystem& system, double tanTheta, GhostImage* images) {
  for (int g = 0; g < system.count; ++g) {
    const GhostPath& ghost = system.ghosts[g];
    GhostImage& image = images[g];
    for (int c = 0; c < kLensChannels; ++c) {
      const GhostChannel& channel = ghost.channels[c];
      const Overlap overlap = OverlapOf(channel, system.stopRadius, tanTheta);
      image.ratio[c] = (channel.a * overlap.centreOverT + channel.b) / system.efl[c];
      if (!(overlap.halfLength > 0.0)) {
        image.radius[c] = 0.0;
        image.intensity[c] = 0.0;
        continue;
      }
      const double h = overlap.halfLength;
      const double radius = std::fabs(channel.a) * h;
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
