/*
 * Checks the program's ghosts against the exact ray trace for the same lens, f-number and light
 * angle. The lens is copied into trace rows, the program's ghosts are ranked by green intensity,
 * and a fan of rays is traced along the path of each one compared. Both sides then become ratios
 * to the light's own image height, so their difference can be given in pixels.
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
constexpr double kHalfViewPixels = 300.0;
constexpr double kHalfFieldDegrees = 22.5;

// Half the diameter of the first surface marked as the stop. With no stop it is 0, which the trace
// takes as no stop check.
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

TraceLens TraceLensOf(const Lens& lens) {
  TraceLens rows;
  for (int i = 0; i < lens.count; ++i) {
    const LensSurface& s = lens.surfaces[i];
    rows.push_back({s.radius, s.thickness, s.ior, s.abbe, s.diameter, s.stop});
  }
  return rows;
}

double PixelOffset(double ratio, double thetaDegrees) {
  return kHalfViewPixels * ratio * std::tan(thetaDegrees * kDegree) / std::tan(kHalfFieldDegrees * kDegree);
}

std::vector<GhostComparison> CompareBrightest(const Lens& lens, double fnumber,
                                              double thetaDegrees, int count, GhostModel model) {
  auto system = std::make_unique<GhostSystem>();
  if (!BuildGhostSystem(lens, fnumber, system.get())) {
    return {};
  }
  // Must come before ComputeGhosts, which works from these terms.
  if (model == GhostModel::Paraxial) {
    KeepOnlyTheParaxialTerms(system.get());
  }
  const double theta = thetaDegrees * kDegree;
  auto images = std::make_unique<GhostImage[]>(kMaxGhosts);
  ComputeGhosts(*system, std::tan(theta), images.get());
  std::vector<int> order(system->count);
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices, not images, so each still finds its path in system->ghosts; equal intensities
  // keep their index order.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return images[x].intensity[kGreenChannel] > images[y].intensity[kGreenChannel];
  });

  const TraceSetup setup = GreenSetup(lens, fnumber);
  // On the axis the chief ray lands at 0 and cannot be a divisor, so the traced ratios stay 0 and
  // the pixel errors vanish; only the radii still compare.
  const double lightHeight = theta != 0.0 ? ChiefImageHeight(setup, theta) : 0.0;
  std::vector<GhostComparison> compared;
  for (int g : order) {
    const GhostImage& image = images[g];
    // Intensities descend, so the first dark ghost ends the list.
    if (static_cast<int>(compared.size()) == count || image.intensity[kGreenChannel] <= 0.0) {
      break;
    }
    const GhostPath& ghost = system->ghosts[g];
    const TracedSpot spot = TraceSpot(setup, {ghost.first, ghost.second}, theta);
    // A ghost with no kept ray does not use up `count`; the next dimmer one takes its place.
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
  return MakeSetup(TraceLensOf(lens), kChannelWavelengthNm[kGreenChannel], fnumber, FullStopRadius(lens));
}

// Sorts its own copy. An even count averages the middle two: {1, 2, 4, 10} gives 3.
double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

}  // namespace trace
