#include "optics/auto_exposure.h"

#include <algorithm>

#include "optics/ghost_area.h"
#include "optics/ghost_mesh.h"

namespace {

constexpr int kGreen = 1;
constexpr double kHalfPi = 1.5707963267948966;

}  // namespace

double GhostGainMean(const GhostFitSystem& fits, const ApertureShape& shape, int ghost) {
  static GhostMesh mesh;  // large: kept off the stack
  GhostFrameInput input;
  input.tanTheta = kAutoExposureTan;
  input.azimuth = kHalfPi;  // the light straight up
  input.iris = OpenIris(shape, fits.fullStopRadius, 1.0);
  input.pixelsPerMm = kAutoExposureFocalPixels / fits.efl[kGreen];
  // A split ghost's mean over all its parts: its flux over the area they
  // light, each part's area its flux over its own mean.
  double flux = 0.0, area = 0.0;
  for (int part = 0; part < GhostPartCount(fits, ghost, kGreen, input.tanTheta); ++part) {
    BuildGhostMesh(fits, ghost, kGreen, input, &mesh, part);
    const double mean = GhostScreenMeanIrradiance(mesh, fits.pupilRadius);
    if (mean > 0.0) {
      flux += mesh.flux;
      area += mesh.flux / mean;
    }
  }
  return area > 0.0 ? flux / area : 0.0;
}

double GainOfBrightestMean(double brightest) {
  return brightest > 0.0 ? kAutoExposureLevel / brightest : 0.0;
}

double AutoGhostGain(const GhostFitSystem& fits, const ApertureShape& shape) {
  double brightest = 0.0;
  for (int ghost = 0; ghost < fits.count; ++ghost) {
    brightest = std::max(brightest, GhostGainMean(fits, shape, ghost));
  }
  return GainOfBrightestMean(brightest);
}
