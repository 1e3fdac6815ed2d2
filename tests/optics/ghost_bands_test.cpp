// Past 20 degrees, where no accuracy goal applies, a ghost whose rays near
// total reflection are cut away from its fits is drawn in two parts, the
// band cut away fitted on its own: drawn so, the ghost carries the light the
// exact trace gives it and covers what it covers, with no straight edge
// where the band was left out. The Cooke triplet wide open, whose rear
// faces graze the most, across the range where its bands are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "optics/ghost_fit.h"
#include "tests/optics/optics_presets.h"
#include "tests/optics/oracle_compare.h"

namespace {

constexpr double kUp = 0.5 * 3.14159265358979323846;
// The goals the checked range holds to, which the bands meet too.
constexpr double kFluxTolerance = 0.1;
constexpr double kLeastOverlap = 0.9;

// Bands that miss them, each held to its worst today over the angles and
// channels below: |flux over traced flux - 1| and the least overlap. A row
// may be tightened or removed, never loosened. 6-0 lands 6-8.5 px off (p99)
// and covers a fifth more than the trace (IoU about 0.8); at 26 degrees its
// blue band has faded out (its fits go wild past 27.5 degrees) and the
// ghost covers a quarter of its traced support. Its green band is not
// drawn (the lighting test's row).
struct Rough {
  int back, front;
  double fluxMiss, leastOverlap;
};
constexpr Rough kRough[] = {{6, 0, 0.19, 0.24}};

const Rough* FindRough(int back, int front) {
  for (const Rough& r : kRough) {
    if (r.back == back && r.front == front) return &r;
  }
  return nullptr;
}

TEST(GhostBandsPastTheCheckedRange, CarryAndCoverWhatTheTraceDoes) {
  const FittedLens& cooke = FittedPreset("cooke-triplet");
  ASSERT_TRUE(cooke.built);
  int held = 0;
  for (const double degrees : {22.0, 24.0, 26.0}) {  // the bands of 3-0 and 3-2 reach 29.4
    for (int channel = 0; channel < kLensChannels; ++channel) {
      const trace::CompareCase c = {cooke.system.fullFNumber, degrees, kUp, channel, 128, true};
      for (const trace::GhostVersus& g : trace::CompareGhosts(cooke.lens, cooke.system, c)) {
        if (g.exempt || !g.split) continue;
        SCOPED_TRACE(std::to_string(degrees) + " degrees: " + trace::Describe(g));
        const Rough* rough = FindRough(g.back, g.front);
        EXPECT_NEAR(g.programFlux / g.tracedFlux, 1.0, rough != nullptr ? rough->fluxMiss : kFluxTolerance);
        EXPECT_GE(g.iou, rough != nullptr ? rough->leastOverlap : kLeastOverlap);
        ++held;
      }
    }
  }
  // Its 3-0, 3-2, 5-0, 6-0 and 6-3, in most channels at every angle.
  EXPECT_GE(held, 30);
}

}  // namespace
