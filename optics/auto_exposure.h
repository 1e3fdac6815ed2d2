// The ghosts' gain that needs no guessing: a lens file without `exposure`
// shows its brightest ghost at a level a photograph would, and `exposure`
// is a factor on that gain.
#pragma once

#include "optics/aperture.h"
#include "optics/ghost_fit.h"

// The light's angle off the axis, and the mean level of 255, at which the
// gain is set: tan 10 degrees, 160.
constexpr double kAutoExposureTan = 0.17632698070846498;
constexpr double kAutoExposureLevel = 160.0 / 255.0;
// The flare view's focal length in pixels, 300 / tan 22.5 degrees: the
// mesh's grid is chosen for it.
constexpr double kAutoExposureFocalPixels = 724.2640687119285;

// The gain at which the green ghost of the largest mean irradiance, the light
// kAutoExposureTan off the axis and the iris of `shape` wide open, has a mean
// level of kAutoExposureLevel on screen: a drawn vertex shows 255 x
// irradiance x weight x gain, and the layers a fold lays over a point add up,
// so the mean a ghost shows is its flux over the area it lights, each point
// counted once (GhostScreenMeanIrradiance), and the gain is
// kAutoExposureLevel over the largest such mean. 0 when no green ghost gets
// light there. Builds every ghost's green mesh once (no allocation; a few
// milliseconds).
double AutoGhostGain(const GhostFitSystem& fits, const ApertureShape& shape);

// AutoGhostGain a ghost at a time (to spread it over frames): one ghost's
// green mean irradiance there (0 where it gets no light), and the gain from
// the largest of them.
double GhostGainMean(const GhostFitSystem& fits, const ApertureShape& shape, int ghost);
double GainOfBrightestMean(double brightest);
