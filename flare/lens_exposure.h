// The exposure of a lens's flare, as a camera's: AUTO makes up the light that
// stopping down takes away (the shutter stays open N^2 times longer), so the
// ghosts' gain grows with (N / N_full)^2 while the star, whose power the star's
// tone curve already keeps the same at every stop, stays as it is. FIXED keeps
// the gain of the full aperture: the ghosts fade with the stop and so does the
// star, by (N_full / N)^2. Keys E, - and = switch the mode and step the
// exposure by one EV (a factor of 2).
#pragma once

#include "optics/ghost_fit.h"
#include "optics/lens.h"

enum class ExposureMode { Auto, Fixed };

extern ExposureMode g_ExposureMode;  // AUTO at start
extern int g_ExposureSteps;          // EV steps from the lens's own gain, 0 at start

// Steps are kept within -kMaxExposureSteps..kMaxExposureSteps.
constexpr int kMaxExposureSteps = 20;

// The ghosts' gain for a lens whose own gain (its `exposure` factor times the
// gain that needs no guessing) is `lensGain`, at f-number `fnumber` of a lens
// whose full aperture is `fullAperture`, `steps` EV away:
//   lensGain * 2^steps * (AUTO ? (fnumber / fullAperture)^2 : 1).
double GhostGain(ExposureMode mode, double lensGain, int steps, double fnumber,
                 double fullAperture);
// The star's factor: 1 in AUTO, (fullAperture / fnumber)^2 in FIXED.
double StarGain(ExposureMode mode, double fnumber, double fullAperture);

// A lens's own gain, its ghosts' wide open: its `exposure` factor times the
// gain that needs no guessing from its fits (AutoGhostGain); the factor alone
// without fits, or where no green ghost gets light at 10 degrees.
double LensOwnGain(const Lens& lens, const GhostFitSystem* fits);
// The same with the gain that needs no guessing given (0: none).
double LensOwnGainWith(const Lens& lens, double automatic);

// The same for the lens in use (lens_chain.h); 1 without a lens.
double LensGhostGain();
double LensStarGain();

// Key E: AUTO <-> FIXED. Keys = and -: one EV brighter or darker, never past
// kMaxExposureSteps.
void ToggleExposureMode();
void BrightenExposure();
void DarkenExposure();

// AUTO, no steps: the start state.
void ResetLensExposureState();
