// The program's paraxial ghosts against the exact trace: first in the limit of
// tiny rays, where the two must agree to rounding for every ghost of every
// preset, then the double-Gauss's brightest ghosts on the demo's view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "optics/ghosts.h"
#include "optics/paraxial.h"
#include "tests/optics/ghost_compare.h"
#include "tests/optics/optics_presets.h"

namespace {

// Index of the green channel in a ghost's channels; the traced side has to use the same colour,
// hence GreenSetup.
constexpr int kGreen = 1;
constexpr int kBrightest = 8;

// The ghosts, one a line, for a failure's message.
std::string Table(const std::vector<trace::GhostComparison>& ghosts) {
  std::ostringstream out;
  for (const trace::GhostComparison& g : ghosts) {
    out << "  ghost " << g.second << "-" << g.first << ": m " << g.programRatio << " (program) "
        << g.tracedRatio << " (traced), " << g.pixelError << " px; radius " << g.programRadius
        << " / " << g.tracedRadius << " mm\n";
  }
  return out.str();
}

// Focus and stop are compared before any ghost, because a mismatch here would also shift the ghost
// figures compared below.
TEST(GhostsAgainstTrace, ShareTheFocusAndTheStopOfEveryPreset) {
  for (const std::string& name : PresetNames()) {
    const Lens lens = PresetLens(name);
    const trace::TraceSetup setup = trace::GreenSetup(lens, 8.0);
    const trace::TracedFocus traced = trace::TraceFocus(lens, 550.0);
    const LensFocus focus = FocusOf(lens, 550.0);
    EXPECT_NEAR(focus.efl, traced.efl, 1e-6 * traced.efl) << name;
    // The back focus is held to a share of the focal length, not of itself, so a lens whose bfd is
    // close to zero does not get a vanishing tolerance.
    EXPECT_NEAR(focus.bfd, traced.bfd, 1e-6 * traced.efl) << name;
    const double stopRadius = trace::StopRadiusOf(setup);
    EXPECT_NEAR(StopRadiusAt(lens, 8.0), stopRadius, 1e-5 * stopRadius) << name;
  }
}

// Rays of 1e-5 mm and 1e-5 rad: the trace's landing per entrance height and
// per slope is the ghost matrix's A and B, and its stop heights are each
// crossing's Aa and Ba.
TEST(GhostsAgainstTrace, MatchTheTraceInTheLimitOfTinyRays) {
  constexpr double kTiny = 1e-5;
  for (const std::string& name : PresetNames()) {
    const Lens lens = PresetLens(name);
    auto system = std::make_unique<GhostSystem>();
    ASSERT_TRUE(BuildGhostSystem(lens, 8.0, system.get())) << name;
    const trace::TraceSetup setup = trace::GreenSetup(lens, 8.0);
    for (int g = 0; g < system->count; ++g) {
      const GhostPath& ghost = system->ghosts[g];
      const GhostChannel& green = ghost.channels[kGreen];
      // The path lists the reflections in the order light meets them: first at the rear surface
      // (second), then at the front one (first). Swapping them would describe another path.
      const trace::Path path = {ghost.second, ghost.first};
      SCOPED_TRACE(std::string(name) + " ghost " + std::to_string(ghost.second) + "-" + std::to_string(ghost.first));
      trace::TraceSetup free = setup;
      // Changed on a copy, so setup stays as built for the next ghost. Both rays must then come
      // back Kept, or their landings could not be compared.
      free.iris.housingRadius = 0.0;
      const trace::TracedRay byHeight = trace::TraceRay(free, path, 0.0, kTiny, 0.0);
      // The slope is the tangent of the angle, so atan(kTiny) makes it exactly kTiny, and dividing
      // the landing by kTiny gives B directly.
      const trace::TracedRay bySlope = trace::TraceRay(free, path, 0.0, 0.0, std::atan(kTiny));
      ASSERT_EQ(byHeight.fate, trace::Fate::Kept);
      ASSERT_EQ(bySlope.fate, trace::Fate::Kept);
      // The 1 + keeps the tolerance usable near zero: a coefficient of 0 is allowed 1e-4, one of
      // 50 is allowed 5.1e-3.
      EXPECT_NEAR(green.a, byHeight.landing.y / kTiny, 1e-4 * (1.0 + std::fabs(green.a)));
      EXPECT_NEAR(green.b, bySlope.landing.y / kTiny, 1e-4 * (1.0 + std::fabs(green.b)));
      const int count = byHeight.stopCount;
      ASSERT_EQ(bySlope.stopCount, count);
      // The loop below indexes both rays' stop heights and the crossings with one count, so all
      // three must agree before it runs.
      ASSERT_EQ(green.crossingCount, count);
      const double* heights = byHeight.stopY;
      const double* slopes = bySlope.stopY;
      for (int k = 0; k < count; ++k) {
        EXPECT_NEAR(green.crossings[k].aa, heights[k] / kTiny, 1e-4 * (1.0 + std::fabs(green.crossings[k].aa)));
        EXPECT_NEAR(green.crossings[k].ba, slopes[k] / kTiny, 1e-4 * (1.0 + std::fabs(green.crossings[k].ba)));
      }
    }
  }
}

TEST(GhostsAgainstTrace, PlaceTheBrightestEightOnTheViewAtF8UpTo10Degrees) {
  const Lens lens = PresetLens("double-gauss-50");
  for (double degrees : {1.0, 2.5, 5.0, 7.5, 10.0}) {
    const std::vector<trace::GhostComparison> ghosts = trace::CompareBrightest(lens, 8.0, degrees, kBrightest);
    ASSERT_EQ(ghosts.size(), static_cast<size_t>(kBrightest)) << degrees;
    std::vector<double> pixels;
    double worst = 0.0;
    for (const trace::GhostComparison& g : ghosts) {
      pixels.push_back(g.pixelError);
      worst = std::max(worst, g.pixelError);
    }
    // The median holds the typical ghost to 2 px while letting a few stray further; the check on
    // the worst caps those at 5 px.
    EXPECT_LE(trace::Median(pixels), 2.0) << degrees << " degrees\n" << Table(ghosts);
    EXPECT_LE(worst, 5.0) << degrees << " degrees\n" << Table(ghosts);
  }
}

TEST(GhostsAgainstTrace, SizeTheBrightestOnTheAxisAtF16) {
  const Lens lens = PresetLens("double-gauss-50");
  const std::vector<trace::GhostComparison> ghosts = trace::CompareBrightest(lens, 16.0, 0.0, kBrightest);
  std::vector<double> errors;
  for (const trace::GhostComparison& g : ghosts) {
    // Small ghosts are left out, since a slight absolute difference is a large share of their
    // radius: 0.02 mm is already 10 % of 0.2 mm.
    if (g.tracedRadius > 0.25) {
      errors.push_back(std::fabs(g.tracedRadius - g.programRadius) / g.programRadius);
    }
  }
  // At least half of the eight must pass the size filter, or the median would rest on too few
  // ghosts, or none.
  ASSERT_GE(errors.size(), 4u) << Table(ghosts);
  EXPECT_LE(trace::Median(errors), 0.10) << Table(ghosts);
}

}  // namespace
