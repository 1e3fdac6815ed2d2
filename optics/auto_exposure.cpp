#include "optics/auto_exposure.h"

#include "optics/ghost_mesh.h"

namespace {

constexpr int kGreen = 1;
constexpr double kHalfPi = 1.5707963267948966;

}  // namespace

double AutoGhostGain(const GhostFitSystem& fits, const ApertureShape& shape) {
  static GhostMesh mesh;  // large: kept off the stack
  GhostFrameInput input;
  input.tanTheta = kAutoExposureTan;
  input.azimuth = kHalfPi;  // the light straight up
  input.iris = OpenIris(shape, fits.fullStopRadius, 1.0);
  input.pixelsPerMm = kAutoExposureFocalPixels / fits.efl[kGreen];
  double brightest = 0.0;
  for (int ghost = 0; ghost < fits.count; ++ghost) {
    // A split ghost's mean over all its parts: its flux over the area they land on.
    double flux = 0.0, area = 0.0;
    for (int part = 0; part < GhostPartCount(fits, ghost, kGreen, input.tanTheta); ++part) {
      BuildGhostMesh(fits, ghost, kGreen, input, &mesh, part);
      if (!mesh.empty && mesh.meanIrradiance > 0.0) {
        flux += mesh.flux;
        area += mesh.flux / mesh.meanIrradiance;
      }
    }
    if (area > 0.0 && flux / area > brightest) {
      brightest = flux / area;
    }
  }
  return brightest > 0.0 ? kAutoExposureLevel / brightest : 0.0;
}
