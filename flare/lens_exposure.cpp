/*
 * Turns the mode and EV steps held in two globals into multipliers for a lens's ghosts and star.
 * The keys only change those globals; the gains are worked out from them and the lens state at
 * each call.
 */
#include "flare/lens_exposure.h"

#include <algorithm>
#include <cmath>

#include "flare/lens_state.h"
#include "optics/auto_exposure.h"

ExposureMode g_ExposureMode = ExposureMode::Auto;
int g_ExposureSteps = 0;

double GhostGain(ExposureMode mode, double lensGain, int steps, double fnumber,
                 double fullAperture) {
  // At f/4 on an f/2 lens stop is 2, so AUTO with one step down gives 0.5 * 4 = 2 times lensGain,
  // FIXED half of it.
  const double stop = fnumber / fullAperture;
  const double follow = mode == ExposureMode::Auto ? stop * stop : 1.0;
  return lensGain * std::ldexp(1.0, steps) * follow;
}

double StarGain(ExposureMode mode, double fnumber, double fullAperture) {
  const double opening = fullAperture / fnumber;
  return mode == ExposureMode::Fixed ? opening * opening : 1.0;
}

double LensOwnGain(const Lens& lens, const GhostFitSystem* fits) {
  return LensOwnGainWith(
      lens, fits != nullptr ? AutoGhostGain(*fits, {lens.blades, lens.roundness, lens.rotation})
                            : 0.0);
}

double LensOwnGainWith(const Lens& lens, double automatic) {
  // Without an automatic gain the factor stands alone, as multiplying by 0 would black out the
  // ghosts.
  return lens.exposure * (automatic > 0.0 ? automatic : 1.0);
}

double LensGhostGain() {
  // Before any lens is used the full aperture is 0, which GhostGain would divide by.
  if (!LensInUse()) {
    return 1.0;
  }
  return GhostGain(g_ExposureMode, LensBaseGain(), g_ExposureSteps, LensFNumber(),
                   LensFullAperture());
}

double LensStarGain() {
  return LensInUse() ? StarGain(g_ExposureMode, LensFNumber(), LensFullAperture()) : 1.0;
}

void ToggleExposureMode() {
  g_ExposureMode = g_ExposureMode == ExposureMode::Auto ? ExposureMode::Fixed : ExposureMode::Auto;
}

void BrightenExposure() { g_ExposureSteps = std::min(g_ExposureSteps + 1, kMaxExposureSteps); }

void DarkenExposure() { g_ExposureSteps = std::max(g_ExposureSteps - 1, -kMaxExposureSteps); }

void ResetLensExposureState() {
  g_ExposureMode = ExposureMode::Auto;
  g_ExposureSteps = 0;
}
