#include "optics/ghosts.h"

#include <algorithm>
#include <cmath>

#include "optics/coating.h"
#include "optics/landing_fit.h"
#include "optics/real_trace.h"

namespace {

constexpr double kSunHalfAngleDegrees = 0.265;
constexpr double kPi = 3.14159265358979323846;
// The widest light the landing fit covers. The demo's view reaches 34.7
// degrees in its corners, but a fit out to there is worse up to 20 degrees
// and no better beyond, where total internal reflection takes the rays.
constexpr double kFitMaxDegrees = 20.0;
constexpr int kEdgeSteps = 2;       // Newton steps for each kept edge
constexpr double kAxisSlope = 1e-3;  // the nearest to the axis ghosts are evaluated at

// One colour channel of one ghost being assembled: the matrix so far from the
// entrance, and the stop crossings met on the way.
struct PathWalk {
  const Lens& lens;
  double wavelength;
  int stop;
  RayMatrix m;
  GhostChannel* channel;

  double IndexAfter(int surface) const { return IndexAfterSurface(lens, surface, wavelength); }

  void Step(const RayMatrix& step) { m = step * m; }

  void Cross(int surface) {
    if (surface == stop && channel->crossingCount < kMaxStopCrossings) {
      channel->crossings[channel->crossingCount++] = {m.a, m.b, {}};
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

double ReflectanceAt(const Lens& lens, int surface, double wavelength) {
  return SurfaceReflectance(IndexAfterSurface(lens, surface - 1, wavelength),
                            IndexAfterSurface(lens, surface, wavelength), lens.coating, wavelength);
}

// The rays to fit a ghost's landing to: at each slope, the entrance heights
// within the front aperture that pass the stop fully open.
LandingGrid FitGrid(const Lens& lens, const GhostChannel& channel) {
  LandingGrid grid{};
  grid.maxHeight = lens.surfaces[0].diameter / 2.0;
  grid.maxSlope = std::tan(kFitMaxDegrees * kPi / 180.0);
  const double fullStop = StopRadiusAt(lens, 0.0);
  for (int j = 0; j < kLandingGridSlopes; ++j) {
    const double t = grid.maxSlope * j / (kLandingGridSlopes - 1);
    const Overlap overlap = OverlapOf(channel, fullStop, t);
    const double centre = overlap.centreOverT * t;
    grid.low[j] = std::max(-grid.maxHeight, centre - overlap.halfLength);
    grid.high[j] = std::min(grid.maxHeight, centre + overlap.halfLength);
    if (!(grid.low[j] < grid.high[j])) {
      grid.low[j] = grid.high[j] = 0.0;
    }
  }
  return grid;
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
  const RealRoute route = {first, second, wavelength, imageDistance};
  LandingTarget targets[kMaxLandingFits] = {{-1, channel.a, channel.b, channel.cubic}};
  for (int k = 0; k < channel.crossingCount; ++k) {
    StopCrossing& crossing = channel.crossings[k];
    targets[1 + k] = {k, crossing.aa, crossing.ba, crossing.cubic};
  }
  FitLandingTerms(lens, route, targets, 1 + channel.crossingCount, FitGrid(lens, channel));
  return channel;
}

// The entrance heights the real stop crossings keep at slope t: each
// crossing's edges, where its fitted stop height reaches -r and r, found by
// Newton steps from the paraxial edges; then their overlap within the front
// rim.
struct Kept {
  double low, high;  // empty when high <= low
  double smallest;   // the half-length of the narrowest crossing's own interval
};

Kept KeptHeights(const GhostChannel& channel, double stopRadius, double frontRadius, double t) {
  Kept kept = {-frontRadius, frontRadius, HUGE_VAL};
  for (int k = 0; k < channel.crossingCount; ++k) {
    const StopCrossing& crossing = channel.crossings[k];
    if (crossing.aa == 0.0) {
      kept.high = std::fabs(crossing.ba * t) > stopRadius ? kept.low : kept.high;
      continue;
    }
    double edges[2];
    for (int side = 0; side < 2; ++side) {
      const double target = side == 0 ? -stopRadius : stopRadius;
      // Where the stop height turns back before reaching the stop's edge,
      // every height passes on that side up to the front rim.
      const double rim = std::copysign(frontRadius, target * crossing.aa);
      double y = (target - crossing.ba * t) / crossing.aa;
      for (int step = 0; step < kEdgeSteps; ++step) {
        const double miss = LandingAt(crossing.aa, crossing.ba, crossing.cubic, y, t) - target;
        const double slope = LandingPerHeight(crossing.aa, crossing.cubic, y, t);
        y = slope * crossing.aa > 0.0 ? y - miss / slope : rim;
      }
      edges[side] = std::isfinite(y) && std::fabs(y) < frontRadius ? y : rim;
    }
    kept.low = std::max(kept.low, std::min(edges[0], edges[1]));
    kept.high = std::min(kept.high, std::max(edges[0], edges[1]));
    kept.smallest = std::min(kept.smallest, std::fabs(edges[1] - edges[0]) / 2.0);
  }
  return kept;
}

// Where the kept rays land: H's range over the entrance heights [low, high]
// at slope t, from its values at the ends and at its turning points inside
// (H need not be monotonic there).
struct Landing {
  double middle;     // the midpoint of the range, mm
  double halfRange;  // half of it, mm
};

Landing LandingOver(const GhostChannel& channel, double low, double high, double t) {
  const double* k = channel.cubic;
  double y[4] = {low, high, 0.0, 0.0};
  int count = 2;
  // dH/dy = 3 k0 y^2 + 2 k1 t y + (a + k2 t^2).
  const double qa = 3.0 * k[0], qb = 2.0 * k[1] * t, qc = channel.a + k[2] * t * t;
  const double discriminant = qb * qb - 4.0 * qa * qc;
  if (qa != 0.0 && discriminant > 0.0) {
    const double q = -0.5 * (qb + std::copysign(std::sqrt(discriminant), qb));
    y[count++] = q / qa;
    y[count++] = qc / q;
  } else if (qa == 0.0 && qb != 0.0) {
    y[count++] = -qc / qb;
  }
  double top = -HUGE_VAL, bottom = HUGE_VAL;
  for (int i = 0; i < count; ++i) {
    if (i < 2 || (y[i] > low && y[i] < high)) {
      const double value = LandingAt(channel.a, channel.b, k, y[i], t);
      top = std::max(top, value);
      bottom = std::min(bottom, value);
    }
  }
  return {0.5 * (top + bottom), 0.5 * (top - bottom)};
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
    const LensFocus focus = FocusOf(lens, kChannelWavelengthNm[c]);
    if (!focus.focuses) {
      return false;
    }
    system->efl[c] = focus.efl;
    FitLightTerms(lens, kChannelWavelengthNm[c], system->imageDistance, system->efl[c],
                  std::tan(kFitMaxDegrees * kPi / 180.0), system->lightTerms[c]);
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
  system->frontRadius = lens.surfaces[0].diameter / 2.0;
  system->sunImageRadius = green.efl * std::tan(kSunHalfAngleDegrees * kPi / 180.0);
  system->exposure = lens.exposure;
  SetGhostFNumber(lens, fnumber, system);
  return true;
}

void SetGhostFNumber(const Lens& lens, double fnumber, GhostSystem* system) {
  system->stopRadius = StopRadiusAt(lens, fnumber);
}

// Ghosts mirror with the light: H is odd, so the ratio, radius and intensity
// at -t are those at t. Nearer the axis than kAxisSlope they are taken there:
// the ratio's limit on the axis differs from it by O(t^2), about 1e-6.
void ComputeGhosts(const GhostSystem& system, double tanTheta, GhostImage* images) {
  const double t = std::max(std::fabs(tanTheta), kAxisSlope);
  for (int g = 0; g < system.count; ++g) {
    const GhostPath& ghost = system.ghosts[g];
    GhostImage& image = images[g];
    for (int c = 0; c < kLensChannels; ++c) {
      const GhostChannel& channel = ghost.channels[c];
      const Kept kept = KeptHeights(channel, system.stopRadius, system.frontRadius, t);
      const bool empty = !(kept.high > kept.low);
      const double middle = 0.5 * (kept.low + kept.high);
      const double low = empty ? (std::isfinite(middle) ? middle : 0.0) : kept.low;
      const double high = empty ? low : kept.high;
      const Landing landing = LandingOver(channel, low, high, t);
      const double* light = system.lightTerms[c];
      const double lightHeight = t * (system.efl[c] + t * t * (light[0] + t * t * light[1]));
      image.ratio[c] = landing.middle / lightHeight;
      if (empty || !std::isfinite(image.ratio[c])) {
        image.ratio[c] = std::isfinite(image.ratio[c]) ? image.ratio[c] : 0.0;
        image.entrance[c] = 0.0;
        image.radius[c] = 0.0;
        image.intensity[c] = 0.0;
        continue;
      }
      const double h = 0.5 * (high - low);
      const double spread = h / std::max(landing.halfRange, system.sunImageRadius);
      const double share = (h / kept.smallest) * (h / kept.smallest);
      image.entrance[c] = h;
      image.radius[c] = landing.halfRange;
      image.intensity[c] = channel.reflectance * spread * spread * share * system.exposure;
    }
    const GhostChannel& green = ghost.channels[1];
    const StopCrossing& decider = green.crossings[DecidingCrossing(green)];
    image.rotated = green.a * decider.aa < 0.0;
  }
}
