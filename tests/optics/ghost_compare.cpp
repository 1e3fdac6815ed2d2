/*
 * Ranks the program's ghosts by green intensity, traces a fan of rays along the paths of the
 * brightest, and records how far the two disagree in place and size. CompareBrightest drives it:
 * it builds the ghost system, strips the fitted terms if asked, computes the images at one angle,
 * then runs TraceSpot per ghost with one shared setup from GreenSetup. Traced heights are divided
 * by the chief ray's height, so that PixelOffset can turn the program's ratios and the trace's
 * into pixels alike. Nothing is kept between calls.
 */
#include "tests/optics/ghost_compare.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <memory>
#include <numeric>

#include "optics/ghosts.h"
#include "optics/paraxial.h"

namespace trace {

namespace {

constexpr int kGreenChannel = 1;
constexpr double kDegree = M_PI / 180.0;
// The half height and half field must change together: their quotient, 300 / tan(22.5 degrees), is
// the view's focal length of about 724.26 px.
constexpr double kHalfViewPixels = 300.0;
constexpr double kHalfFieldDegrees = 22.5;

// The first surface marked as the stop decides; a lens with none gives 0, which closes the iris
// GreenSetup makes.
double FullStopRadius(const Lens& lens) {
  for (int i = 0; i < lens.count; ++i) {
    if (lens.surfaces[i].stop) {
      return 0.5 * lens.surfaces[i].diameter;
    }
  }
  return 0.0;
}

// Drops every term fitted past the paraxial matrices, and the front rim's
// clip: the ghosts as the matrices alone place them.
void KeepOnlyTheParaxialTerms(GhostSystem* system) {
  system->frontRadius = HUGE_VAL;
  for (int g = 0; g < system->count; ++g) {
    for (GhostChannel& channel : system->ghosts[g].channels) {
      std::fill(std::begin(channel.cubic), std::end(channel.cubic), 0.0);
      for (StopCrossing& crossing : channel.crossings) {
        std::fill(std::begin(crossing.cubic), std::end(crossing.cubic), 0.0);
      }
    }
  }
  for (auto& terms : system->lightTerms) {
    std::fill(std::begin(terms), std::end(terms), 0.0);
  }
}

}  // namespace

double PixelOffset(double ratio, double thetaDegrees) {
  return kHalfViewPixels * ratio * std::tan(thetaDegrees * kDegree) / std::tan(kHalfFieldDegrees * kDegree);
}

std::vector<GhostComparison> CompareBrightest(const Lens& lens, double fnumber,
                                              double thetaDegrees, int count, GhostModel model) {
  auto system = std::make_unique<GhostSystem>();
  if (!BuildGhostSystem(lens, fnumber, system.get())) {
    return {};
  }
  // The terms have to go before ComputeGhosts, which reads the system to make the images.
  if (model == GhostModel::Paraxial) {
    KeepOnlyTheParaxialTerms(system.get());
  }
  const double theta = thetaDegrees * kDegree;
  auto images = std::make_unique<GhostImage[]>(kMaxGhosts);
  ComputeGhosts(*system, std::tan(theta), images.get());
  std::vector<int> order(system->count);
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices, not images, so that an index still finds its ghost in the system; the stable
  // sort keeps equal ghosts in system order.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return images[x].intensity[kGreenChannel] > images[y].intensity[kGreenChannel];
  });

  const TraceSetup setup = GreenSetup(lens, fnumber);
  // On the axis the light's height is 0, so the ratios below are set to 0 instead of dividing by
  // it.
  const double lightHeight = theta != 0.0 ? ChiefImageY(setup, theta) : 0.0;
  std::vector<GhostComparison> compared;
  for (int g : order) {
    const GhostImage& image = images[g];
    // The order is descending, so the first ghost without green light ends the list.
    if (static_cast<int>(compared.size()) == count || image.intensity[kGreenChannel] <= 0.0) {
      break;
    }
    const GhostPath& ghost = system->ghosts[g];
    const TracedSpot spot = TraceSpot(setup, {ghost.second, ghost.first}, theta);
    // A ghost with no kept ray takes no place in the count; the next dimmer one is tried instead.
    if (!spot.followed) {
      continue;
    }
    GhostComparison c{};
    c.first = ghost.first;
    c.second = ghost.second;
    c.intensity = image.intensity[kGreenChannel];
    c.programRatio = image.ratio[kGreenChannel];
    c.tracedRatio = lightHeight != 0.0 ? spot.centre / lightHeight : 0.0;
    c.programRadius = image.radius[kGreenChannel];
    c.tracedRadius = spot.radius;
    c.pixelError = std::fabs(PixelOffset(c.programRatio - c.tracedRatio, thetaDegrees));
    const double centralRatio = lightHeight != 0.0 ? spot.centralRay / lightHeight : 0.0;
    c.centralRayPixelError = std::fabs(PixelOffset(c.programRatio - centralRatio, thetaDegrees));
    c.totalReflections = spot.totalReflections;
    c.pieces = spot.pieces;
    compared.push_back(c);
  }
  return compared;
}

TraceSetup GreenSetup(const Lens& lens, double fnumber) {
  TraceSetup setup = MakeSetup(lens, kChannelWavelengthNm[kGreenChannel], kChannelWavelengthNm[kGreenChannel]);
  // An f-number is stated at the d line, as catalogues do.
  const TracedFocus d = TraceFocus(lens, kDLineNm);
  const double full = FullStopRadius(lens);
  // Scales the full stop by the pupil radius wanted, efl / (2 N), over the one traced: at 50 mm
  // and f/4 that is 6.25 mm, so a traced 12.5 mm halves the stop. The minimum keeps an f-number
  // below the lens's own from opening it past its full radius.
  setup.iris.housingRadius = std::min(full, full * d.efl / (2.0 * fnumber) / d.pupilRadius);
  setup.clipRims = false;
  return setup;
}

double StopRadiusOf(const TraceSetup& setup) { return setup.iris.housingRadius; }

TracedSpot TraceSpot(const TraceSetup& setup, Path path, double theta) {
  constexpr int kCoarseRays = 8001;
  constexpr int kFineRays = 4001;
  // Only the fate tells whether the height counts, so callers check it before using the height.
  const auto landed = [&](double y, double* height) {
    const TracedRay ray = TraceRay(setup, path, 0.0, y, theta);
    *height = ray.landing.y;
    return ray.fate;
  };
  // Narrows [outside, inside] (a lost ray's height and a kept one's) to the
  // edge of the kept rays; returns the kept side.
  const auto keptEdge = [&](double outside, double inside) {
    double height = 0.0;
    // Sixty halvings shrink one coarse step to the limit of a double. The inside end moves only to
    // kept rays, so the result is itself kept.
    for (int step = 0; step < 60; ++step) {
      const double middle = 0.5 * (outside + inside);
      (landed(middle, &height) == Fate::Kept ? inside : outside) = middle;
    }
    return inside;
  };
  const double halfWidth = 0.5 * setup.lens.surfaces[0].diameter;
  const double spacing = 2.0 * halfWidth / (kCoarseRays - 1);
  TracedSpot spot{false, 0.0, 0.0, 0, 0.0, 0, 0};
  int firstKept = -1, lastKept = -1;
  double height = 0.0;
  // Total reflections are counted in this evenly spaced fan alone, not in the edge search or the
  // fine fan, so they are out of 8001 rays.
  for (int i = 0; i < kCoarseRays; ++i) {
    const Fate fate = landed(-halfWidth + i * spacing, &height);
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
  // The neighbour below the first kept ray is known to be lost, which gives the search its two
  // sides. When ray 0 is kept there is no such neighbour, and the aperture's edge is the limit.
  const double from = firstKept > 0 ? keptEdge(low - spacing, low) : low;
  const double to = lastKept < kCoarseRays - 1 ? keptEdge(high + spacing, high) : high;
  double lowest = HUGE_VAL, highest = -HUGE_VAL;
  bool previousKept = false;
  for (int i = 0; i < kFineRays; ++i) {
    const bool kept = landed(from + (to - from) * i / (kFineRays - 1), &height) == Fate::Kept;
    if (kept) {
      lowest = std::min(lowest, height);
      highest = std::max(highest, height);
      ++spot.kept;
    }
    // A run starts where a kept ray follows a lost one: kept, kept, lost, kept makes 2 pieces.
    spot.pieces += kept && !previousKept ? 1 : 0;
    previousKept = kept;
  }
  spot.followed = spot.kept > 0;
  landed(0.5 * (from + to), &spot.centralRay);
  // The middle of the extremes, not a mean, so crowded rays do not pull it: landings from -1 to 3
  // mm give centre 1 and radius 2.
  spot.centre = 0.5 * (lowest + highest);
  spot.radius = 0.5 * (highest - lowest);
  return spot;
}

// Sorts its own copy. An even count averages the middle two: 1, 2, 4, 10 gives 3.
double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

}  // namespace trace
