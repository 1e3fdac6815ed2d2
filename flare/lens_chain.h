// The flare from a lens (--lens FILE): the glow and streaks at the light, then
// every ghost of the lens as three sprites, red, green and blue, placed and
// sized by the lens's optics (optics/ghosts.h) for the light's angle, and the
// full stops that keys [ and ] step through.
#pragma once

#include "flare/flare_chain.h"
#include "flare/lens_state.h"
#include "optics/aperture.h"
#include "optics/ghost_fit.h"
#include "optics/lens.h"

class Camera;

// The full stops: f/1.4, 2, 2.8, 4, 5.6, 8, 11, 16 and 22, as marked; each is
// sqrt 2 slower than the one before (exactly: sqrt 2 to the power 1 to 9).
constexpr int kFullStopCount = 9;

// The angle --print-flare takes the light at, just off the axis: 1 degree.
constexpr double kPrintedLightTan = 0.017455064928217585;
// The light's distance in the demo, in world units.
constexpr float kLensLightDistance = 50.0f;

// Puts `lens` in use, at the full stop nearest its f-number (or at the one
// WantLensFNumber asked for): its ghosts are
// built and from the next refresh on they make g_FlareChain; the aperture and
// star textures take its blades and stop (SetFlareAperture). False, with
// nothing changed, when its ghosts cannot be built (it does not focus).
// Waits for a refit under way (flare/lens_refit.h) and drops it first.
bool UseLens(const Lens& lens);
// The steps of UseLens: `lens`'s ghosts into *built (false when they cannot
// be built: it does not focus); the fit storage not in use, where the next
// lens's fits go (BuildGhostFits); and `lens` put in use with its ghosts,
// their fits (null: not fitted) and its own gain (LensOwnGain of those fits).
bool BuildLensGhosts(const Lens& lens, GhostSystem* built);
GhostFitSystem* SpareLensFits();
void UseBuiltLens(const Lens& lens, const GhostSystem& built, const GhostFitSystem* fits,
                  double ownGain);
// No lens is in use any more (g_FlareChain stays as it is).
void StopUsingLens();
// No lens in use and the stop at its start: the start state.
void ResetLensState();

// The lens's chain in `chain` for a light at tan(theta) = `tanTheta` (>= 0)
// from the line of sight, `lightDistance` world units away: the two sprites
// at the light, then for each ghost that adds at least one 8-bit level, its
// red, green and blue sprites, each at position 1 - m (m the ghost's height
// over the light's) with half-width radius * lightDistance / EFL times
// LensGhostDiscToQuad() (the radius at least the light's own image, a sun
// 0.53 degrees across), turned half a turn where the ghost's image of the
// aperture is. Kept within a flare file's ranges, so that the printed chain
// reads back. The ghosts' gain and the star's are the exposure's
// (LensGhostGain, LensStarGain). Returns the number of ghosts drawn. Needs a
// lens in use.
int FillLensChain(double tanTheta, float lightDistance, FlareChain* chain);

// Once a frame before the flare is drawn: with a lens in use, g_FlareChain
// becomes its chain for the light's angle seen from `camera` (after its view
// is applied). Nothing without a lens; no allocation.
void RefreshLensChain(const Camera& camera);

// Keys [ and ]: one full stop slower or faster (from an f-number between
// the marked ones, the next marked one that way), never past f/22 or the
// lens's full aperture; the ghosts follow (SetGhostFNumber), and so does the
// aperture's starburst (SetFlareAperture). Nothing without a lens.
void StopDownLens();
void OpenUpLens();

// With a lens in use: `fnumber` as given (not snapped to a step), but never
// wider than the lens's full aperture; labelled as marked where it is the
// number a step is marked with ("8", "5.6"), else with one decimal. [ and ] then step to the marked stop
// past it. Nothing without a lens or for a number that is not above 0.
void SetLensFNumber(double fnumber);
// The next lens put in use (UseLens) starts at `fnumber` as SetLensFNumber
// takes it, instead of at its file's; once. 0 takes the wish back.
void WantLensFNumber(double fnumber);


