#include "optics/auto_exposure.h"

#include <algorithm>

#include "optics/ghost_area.h"
#include "optics/ghost_mesh.h"

namespace {

constexpr int kGreen = 1;
constexpr double kHalfPi = 1.5707963267948966;

}  // namespace

double AutoGhostGain(const GhostFitSystem& fits, const ApertureShape& shape) {
  static GhostMesh mesh;  // large: kept off the stack
  GhostFrameInput input;
  input.tanTheta = kAutoExposureTan;
  input.azimuth = kHalfPi;  // the light straight up: the iris's frame is the meridional one
  input.iris = OpenIris(shape, fits.fullStopRadius, 1.0);
  input.pixelsPerMm = kAutoExposureFocalPixels / fits.efl[kGreen];
  double brightest = 0.0;
  for (int ghost = 0; ghost < fits.count; ++ghost) {
    BuildGhostMesh(fits, ghost, kGreen, input, &mesh);
    brightest = std::max(brightest, GhostScreenMeanIrradiance(mesh, fits.pupilRadius));
  }
  return brightest > 0.0 ? kAutoExposureLevel / brightest : 0.0;
}
