// The gain that needs no guessing, against what the physics says of it: a
// lens scaled in every length draws the same ghosts on its own image, so it
// gets the same gain; and with the exposure following the stop (AUTO), four
// stops down leave the ghosts' summed flux times their gain at least as high
// as wide open (an unclipped ghost's flux falls with the stop's area, 16
// times, which the gain makes up; a ghost the rims clipped wide open loses
// less).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "optics/auto_exposure.h"
#include "optics/ghost_mesh.h"
#include "optics/lens_file.h"
#include "tests/support/lens_presets.h"

namespace {

constexpr int kGreen = 1;

GhostFitSystem& Fits() {
  static GhostFitSystem fits;  // large: kept off the stack
  return fits;
}

Lens ReadPreset(const std::string& name) {
  Lens lens{};
  char message[256];
  EXPECT_TRUE(ReadLensFile(LensPresetPath(name).c_str(), &lens, message, sizeof message))
      << message;
  return lens;
}

ApertureShape ShapeOf(const Lens& lens) { return {lens.blades, lens.roundness, lens.rotation}; }

TEST(AutoExposure, EveryPresetGetsAGainAndAScaledLensTheSame) {
  for (const std::string& name : LensPresetNames()) {
    SCOPED_TRACE(name);
    Lens lens = ReadPreset(name);
    ASSERT_TRUE(BuildGhostFits(lens, &Fits()));
    const double gain = AutoGhostGain(Fits(), ShapeOf(lens));
    EXPECT_GT(gain, 0.0);
    EXPECT_TRUE(std::isfinite(gain));
    for (int i = 0; i < lens.count; ++i) {
      lens.surfaces[i].radius *= 2.0;
      lens.surfaces[i].thickness *= 2.0;
      lens.surfaces[i].diameter *= 2.0;
    }
    ASSERT_TRUE(BuildGhostFits(lens, &Fits()));
    EXPECT_NEAR(AutoGhostGain(Fits(), ShapeOf(lens)), gain, 0.02 * gain);
  }
}

// The green ghosts' flux summed, 5 degrees off the axis, at `areaRatio` of
// the full opening's area.
double SummedFlux(const ApertureShape& shape, double areaRatio) {
  static GhostMesh mesh;
  GhostFrameInput input;
  input.tanTheta = std::tan(5.0 * 3.14159265358979323846 / 180.0);
  input.azimuth = 1.5707963267948966;
  input.iris = OpenIris(shape, Fits().fullStopRadius, areaRatio);
  input.pixelsPerMm = kAutoExposureFocalPixels / Fits().efl[kGreen];
  double flux = 0.0;
  for (int ghost = 0; ghost < Fits().count; ++ghost) {
    BuildGhostMesh(Fits(), ghost, kGreen, input, &mesh);
    flux += mesh.empty ? 0.0 : mesh.flux;
  }
  return flux;
}

TEST(AutoExposure, FourStopsDownTheGhostsFluxTimesTheirGainHoldsUp) {
  for (const std::string& name : LensPresetNames()) {
    SCOPED_TRACE(name);
    const Lens lens = ReadPreset(name);
    ASSERT_TRUE(BuildGhostFits(lens, &Fits()));
    const double wide = SummedFlux(ShapeOf(lens), 1.0);
    ASSERT_GT(wide, 0.0);
    // Four stops: N four times N_full, 1/16 of the area, AUTO's gain 16 times.
    const double stopped = SummedFlux(ShapeOf(lens), 1.0 / 16.0) * 16.0;
    EXPECT_GE(stopped, 0.995 * wide) << "wide open " << wide << ", four stops down " << stopped;
  }
}

}  // namespace
