// A lens put in use with its ghosts fitted behind the frames (a saved lens
// file, flare/lens_watch.h): fitting takes a good part of a second, a wide
// angle's some seconds on a busy machine, and meanwhile the lens in use stays
// in use and is drawn as it was, its fits untouched.
#pragma once

#include "flare/lens_refit_job.h"
#include "optics/lens.h"

// Starts fitting `lens`'s ghosts on threads of their own, into the fit
// storage not in use (SpareLensFits); a refit under way is dropped first. False,
// with nothing started, when its ghosts cannot be built (UseLens refuses it).
bool BeginLensRefit(const Lens& lens);

// Whether a refit is under way: begun, neither finished nor dropped.
bool LensRefitting();

// Without waiting: once the refit's fits are made and its gain worked out
// (LensOwnGain, a few ghosts a call, since it draws on the frames' scratch),
// puts its lens in use as UseLens does, its fits and gain included, and
// returns true; false until then, or with no refit under way. Once a frame,
// on the frames' thread.
bool FinishLensRefit();

// AbandonLensRefit (flare/lens_refit_job.h) drops a refit under way.
