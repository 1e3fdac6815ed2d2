// The light dragged across the angles where the ghosts' fits hand over from
// one range of angles to the next (20 to 21 degrees): every ghost drawn there
// moves and brightens as smoothly as it does a degree either side, with no
// hop where the ranges meet, and in the middle of the hand-over it lies
// where the exact trace puts it, no further off than at its two ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "optics/aperture.h"
#include "optics/ghost_fit.h"
#include "optics/ghost_mesh.h"
#include "tests/optics/exact_ghosts.h"
#include "tests/optics/optics_presets.h"
#include "tests/optics/oracle_compare.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kUp = 0.5 * kPi;
constexpr double kFocalPixels = 724.26;  // the demo's view: 300 / tan 22.5 degrees
constexpr double kFirst = 18.5, kStep = 0.1;  // degrees
constexpr int kAngles = 46;                   // 18.5 .. 23.0
constexpr double kHandOver[2] = {20.0, 21.0};  // degrees
constexpr double kLitShare = 0.01;  // ghosts under this share of the channel's brightest flux are not held

using Fitted = FittedLens;

GhostFrameInput InputAt(const Fitted& dg, double fnumber, double degrees) {
  const double full = dg.system.fullFNumber;
  const double ratio = fnumber <= full ? 1.0 : (full / fnumber) * (full / fnumber);
  const ApertureShape shape = {dg.lens.blades, dg.lens.roundness, dg.lens.rotation};
  return {std::tan(degrees * kDegree), kUp, OpenIris(shape, dg.system.fullStopRadius, ratio),
          kFocalPixels / dg.system.efl[1]};
}

// One ghost's printed centre (px on the demo's view) and flux at each angle
// of the sweep; lit only where every angle's figures have a ray.
struct Track {
  double x[kAngles], y[kAngles], flux[kAngles];
  bool lit;
};

// How far the step from angle k to k + 1 strays from the mean of its
// neighbours' steps: the centre's in px, the flux's as a ratio (the step's
// ratio against the neighbours' mean ratio).
double CentreKink(const Track& t, int k) {
  const double ax = 0.5 * (t.x[k] - t.x[k - 1] + t.x[k + 2] - t.x[k + 1]);
  const double ay = 0.5 * (t.y[k] - t.y[k - 1] + t.y[k + 2] - t.y[k + 1]);
  return std::hypot(t.x[k + 1] - t.x[k] - ax, t.y[k + 1] - t.y[k] - ay);
}
double FluxKink(const Track& t, int k) {
  const double around = 0.5 * (std::log(t.flux[k] / t.flux[k - 1]) + std::log(t.flux[k + 2] / t.flux[k + 1]));
  return std::fabs(std::log(t.flux[k + 1] / t.flux[k]) - around);
}

struct SweepCase {
  double fnumber;
  int channel;
};

class GhostSeam : public testing::TestWithParam<SweepCase> {};

// The trace's own track of one ghost along the sweep, on a grid of `side`
// rays a side.
Track TracedTrack(const Fitted& dg, const SweepCase& c, int back, int front, int side) {
  const trace::TraceSetup setup = trace::ChannelSetup(dg.lens, c.channel, c.fnumber, trace::IrisTurnOf(kUp));
  const trace::LensFigures figures = trace::FiguresOf(dg.lens);
  Track t{};
  t.lit = true;
  for (int k = 0; k < kAngles; ++k) {
    const trace::GhostStats s = trace::StatsOf(
        trace::TraceGhostGrid(setup, {back, front}, (kFirst + kStep * k) * kDegree, side), figures.pupilRadius);
    t.lit = t.lit && s.lit;
    t.x[k] = s.centre[0] * figures.pixelsPerMm;
    t.y[k] = s.centre[1] * figures.pixelsPerMm;
    t.flux[k] = s.flux;
  }
  return t;
}

// The largest kink among the steps at the hand-over (those whose kink is
// measured over angles of its band or on both sides of one of its ends),
// where it is (the step's middle), and the largest among the others; [0] the
// centre's, [1] the flux's.
struct Kinks {
  double seam[2], seamAt[2], around[2];
};
Kinks KinksOf(const Track& t) {
  Kinks out{};
  for (int k = 1; k + 2 < kAngles; ++k) {
    const double mid = kFirst + kStep * (k + 0.5), reach = 1.5 * kStep + 1e-9;
    const bool inSeam = mid + reach > kHandOver[0] && mid - reach < kHandOver[1];
    const double kinks[2] = {CentreKink(t, k), FluxKink(t, k)};
    for (int q = 0; q < 2; ++q) {
      if (inSeam && kinks[q] > out.seam[q]) {
        out.seam[q] = kinks[q];
        out.seamAt[q] = mid;
      }
      out.around[q] = inSeam ? out.around[q] : std::max(out.around[q], kinks[q]);
    }
  }
  return out;
}

// Each ghost of at least kLitShare of the brightest, lit all along the sweep:
// the largest kink of its centre and of its flux among the steps within the
// hand-over is held to twice the largest among the steps outside it, or a
// floor (0.5 px, 3 %) where the track is smoother than that there. A ghost
// that a rim sweeps across there turns fast by itself: where it kinks more
// than that, the trace's own track must kink about as much (twice its
// largest kink within the hand-over, the floor on).
TEST_P(GhostSeam, MovesAcrossTheHandOverAsItDoesEitherSide) {
  const SweepCase c = GetParam();
  const Fitted& dg = FittedPreset("double-gauss-50");
  ASSERT_TRUE(dg.built);
  static GhostMesh scratch;
  static Track tracks[kMaxFitGhosts];
  const double pxPerMm = kFocalPixels / dg.system.efl[1];
  double brightest = 0.0;
  for (int g = 0; g < dg.system.count; ++g) {
    Track& t = tracks[g];
    t.lit = true;
    for (int k = 0; k < kAngles; ++k) {
      GhostFigures f;
      ComputeGhostFigures(dg.system, g, c.channel, InputAt(dg, c.fnumber, kFirst + kStep * k), &scratch, &f);
      t.lit = t.lit && !f.empty;
      t.x[k] = f.centreX * pxPerMm;
      t.y[k] = f.centreY * pxPerMm;
      t.flux[k] = f.flux;
      brightest = std::max(brightest, f.empty ? 0.0 : f.flux);
    }
  }
  constexpr double kFloor[2] = {0.5, 0.03};
  int held = 0;
  for (int g = 0; g < dg.system.count; ++g) {
    const Track& t = tracks[g];
    if (!t.lit || *std::min_element(t.flux, t.flux + kAngles) < kLitShare * brightest) continue;
    const int back = dg.system.ghosts[g].second, front = dg.system.ghosts[g].first;
    SCOPED_TRACE("ghost " + std::to_string(back) + "-" + std::to_string(front));
    const Kinks drawn = KinksOf(t);
    double allowed[2];
    for (int q = 0; q < 2; ++q) allowed[q] = std::max(kFloor[q], 2.0 * drawn.around[q]);
    if (drawn.seam[0] > allowed[0] || drawn.seam[1] > allowed[1]) {
      const Track traced = TracedTrack(dg, c, back, front, 256);
      ASSERT_TRUE(traced.lit);
      const Kinks own = KinksOf(traced);
      for (int q = 0; q < 2; ++q) allowed[q] = std::max(allowed[q], kFloor[q] + 2.0 * own.seam[q]);
    }
    EXPECT_LE(drawn.seam[0], allowed[0]) << "centre kink at " << drawn.seamAt[0] << " deg";
    EXPECT_LE(drawn.seam[1], allowed[1]) << "flux kink at " << drawn.seamAt[1] << " deg";
    ++held;
  }
  EXPECT_GE(held, 8);
}

constexpr SweepCase kSweeps[] = {{2.0, 0}, {2.0, 1}, {2.0, 2}, {8.0, 0}, {8.0, 1}, {8.0, 2},
                                 {16.0, 0}, {16.0, 1}, {16.0, 2}};
INSTANTIATE_TEST_SUITE_P(DoubleGauss, GhostSeam, testing::ValuesIn(kSweeps));

// In the middle of the hand-over, where both ranges' fits weigh alike, each
// ghost of at least 1 % of the brightest lies as close to the trace's mean
// landing, and carries as close to its flux, as at the hand-over's ends (each
// range's own fits alone), a small margin on.
TEST(GhostSeamAgainstTheTrace, DrawsTheMiddleOfTheHandOverNoWorseThanItsEnds) {
  const Fitted& dg = FittedPreset("double-gauss-50");
  ASSERT_TRUE(dg.built);
  for (const double fnumber : {2.0, 8.0, 16.0}) {
    std::vector<trace::GhostVersus> at[3];
    const double degrees[3] = {20.0, 20.5, 21.0};
    for (int e = 0; e < 3; ++e) {
      at[e] = trace::CompareGhosts(dg.lens, dg.system, {fnumber, degrees[e], kUp, 1, 128, true});
    }
    int held = 0;
    for (const trace::GhostVersus& mid : at[1]) {
      const trace::GhostVersus *low = nullptr, *high = nullptr;
      for (const trace::GhostVersus& g : at[0]) low = g.back == mid.back && g.front == mid.front ? &g : low;
      for (const trace::GhostVersus& g : at[2]) high = g.back == mid.back && g.front == mid.front ? &g : high;
      if (mid.exempt || low == nullptr || high == nullptr || low->exempt || high->exempt ||
          mid.programEmpty || low->programEmpty || high->programEmpty) {
        continue;
      }
      SCOPED_TRACE("f/" + std::to_string(fnumber) + " " + trace::Describe(mid));
      EXPECT_LE(mid.centreErrorPx, std::max(low->centreErrorPx, high->centreErrorPx) + 0.5);
      const auto fluxError = [](const trace::GhostVersus& g) { return std::fabs(g.figuresFlux / g.tracedFlux - 1.0); };
      EXPECT_LE(fluxError(mid), std::max(fluxError(*low), fluxError(*high)) + 0.03);
      ++held;
    }
    EXPECT_GE(held, 8);
  }
}

}  // namespace
