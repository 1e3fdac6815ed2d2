// The program's 3-D tracer (optics/trace3d.h), which its ghost fits are made
// from, against the tests' exact trace, ray by ray: the same fate, landing,
// transmission and stop crossings for every ghost of every preset, across
// the front aperture, the light's angles and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "optics/aperture.h"
#include "optics/trace3d.h"
#include "tests/optics/exact_ghosts.h"
#include "tests/optics/optics_presets.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

trace::Fate FateOf(TraceFate fate) {
  switch (fate) {
    case TraceFate::Landed: return trace::Fate::Kept;
    case TraceFate::Clipped: return trace::Fate::Clipped;
    case TraceFate::Stopped: return trace::Fate::Stopped;
    case TraceFate::TotalReflection: return trace::Fate::TotalReflection;
    case TraceFate::Missed: return trace::Fate::Missed;
  }
  return trace::Fate::Missed;
}

double StopRadius(const Lens& lens) {
  for (int k = 0; k < lens.count; ++k) {
    if (lens.surfaces[k].stop) return 0.5 * lens.surfaces[k].diameter;
  }
  return 0.0;
}

struct StopCase {
  double fnumber;
  double azimuth;  // the light's on the picture: the iris sees the meridional frame turned by azimuth + pi/2
};

TEST(Trace3dAgainstTheExactTrace, MeetsTheSameFateLandingAndTransmissionOnEveryGhost) {
  const StopCase stops[] = {{1.0, 0.5 * kPi}, {8.0, 0.5 * kPi + 0.4}, {16.0, -1.1}};
  for (const std::string& name : PresetNames()) {
    const Lens lens = PresetLens(name);
    const trace::LensFigures figures = trace::FiguresOf(lens);
    const double a = 0.5 * lens.surfaces[0].diameter;
    for (const StopCase& stop : stops) {
      const double ratio = stop.fnumber <= figures.fullFNumber ? 1.0 : std::pow(figures.fullFNumber / stop.fnumber, 2);
      const IrisOpening iris = OpenIris({lens.blades, lens.roundness, lens.rotation}, StopRadius(lens), ratio);
      const TraceClips clips = {true, 1.0, &iris, stop.azimuth};
      for (int channel = 0; channel < 3; ++channel) {
        // The same turn into the iris's frame on both sides: here the tracers
        // are compared, not their conventions.
        const trace::TraceSetup setup = trace::ChannelSetup(lens, channel, stop.fnumber, stop.azimuth + 0.5 * kPi);
        int landed = 0, rays = 0;
        for (const trace::Path& path : trace::GhostPaths(lens)) {
          const TraceRoute route = {path.front, path.back, trace::kChannelNm[channel], figures.bfd};
          for (int k = 0; k < 400; ++k, ++rays) {
            // Scattered over the front aperture's square and 0..24 degrees.
            const double x = a * (2.0 * std::fmod(k * 0.618034, 1.0) - 1.0);
            const double y = a * (2.0 * std::fmod(k * 0.754878 + 0.1, 1.0) - 1.0);
            const double theta = (k % 25) * kPi / 180.0;
            TraceResult mine{};
            const trace::Fate fate = FateOf(TraceRay3d(lens, route, clips, x, y, std::tan(theta), &mine));
            const trace::TracedRay traced = trace::TraceRay(setup, path, x, y, theta);
            SCOPED_TRACE(name + " f/" + std::to_string(stop.fnumber) + " ghost " + std::to_string(path.back) + "-" +
                         std::to_string(path.front) + " channel " + std::to_string(channel) + " at (" +
                         std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(k % 25) + " deg");
            ASSERT_EQ(fate, traced.fate);
            if (fate != trace::Fate::Kept) {
              EXPECT_EQ(mine.endedAt, traced.lostAt);
              continue;
            }
            ++landed;
            EXPECT_NEAR(mine.landingX, traced.landing.x, 1e-9);
            EXPECT_NEAR(mine.landingY, traced.landing.y, 1e-9);
            EXPECT_NEAR(mine.transmission / traced.transmission, 1.0, 1e-9);
            ASSERT_EQ(mine.stopCrossings, traced.stopCount);
            for (int c = 0; c < traced.stopCount; ++c) {
              EXPECT_NEAR(mine.stopX[c], traced.stopX[c], 1e-9);
              EXPECT_NEAR(mine.stopY[c], traced.stopY[c], 1e-9);
            }
          }
        }
        EXPECT_GE(landed, 20) << name << " f/" << stop.fnumber << " of " << rays;
      }
    }
  }
}

}  // namespace
