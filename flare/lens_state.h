// The lens in use, as the lens's chain (flare/lens_chain.h) puts it in use and
// steps its stop: what the exposure, the meshes and the overlay read of it.
// Only the chain writes it, but for the meshes' count of the ghosts drawn.
#pragma once

#include "optics/aperture.h"
#include "optics/ghost_fit.h"
#include "optics/ghosts.h"
#include "optics/lens.h"

struct LensState {
  bool inUse = false;
  Lens lens;
  GhostSystem system;
  GhostImage images[kMaxGhosts];
  double fullAperture = 0.0;  // the lens's own f-number wide open
  int widestStop = 1;         // 1 to kFullStopCount: the step that is the full aperture
  int stop = 1;               // the marked step in use, or the one nearest a given f-number
  double fnumber = 0.0;       // the f-number in use: a step's, or one given (--fnumber)
  int drawn = 0;
  double discToQuad = 1.0;
  double baseGain = 1.0;      // the ghosts' gain wide open, before the exposure's steps
  double efl = 0.0;           // mm at the d line
  const GhostFitSystem* fits = nullptr;  // the ghosts' traced fits; null: not fitted
  unsigned fitting = 0;                  // counts the fittings, never reset: which one `fits` holds
  IrisOpening iris = {};                 // at the stop in use, mm at the stop
  char label[16] = {};
};

// Defined here, reset by ResetLensState (flare/lens_chain.h).
extern LensState g_Lens;

// Whether a lens is in use.
bool LensInUse();

// The f-number in use (the widest step is the lens's own full aperture).
double LensFNumber();
// What the overlay shows for it: the marked value ("2.8", "11"), or at the
// widest step the full aperture's own with one decimal ("2.0" for f/2.03).
const char* LensFNumberLabel();

// The lens in use's full aperture (its f-number wide open), its ghosts' gain
// wide open before the exposure's steps (lens_exposure.h), and its focal
// length in mm at the d line.
double LensFullAperture();
double LensBaseGain();
double LensEfl();

// The ratio of the aperture texture's half-width to the radius of the disc
// of the same area as the lens's aperture: a ghost's radius to its sprite's.
double LensGhostDiscToQuad();

// The lens in use (its last one after StopUsingLens).
const Lens& LensInUseLens();
// The lens in use's traced ghost fits, when it could be fitted (then its
// ghosts are drawn as meshes, flare/lens_meshes.h); null otherwise or without
// a lens.
const GhostFitSystem* LensGhostFits();
// Which fitting LensGhostFits() holds: a new number each time a lens is
// fitted, though the fits may be refitted in the same storage.
unsigned LensFitting();
// The iris's opening at the stop in use (mm at the stop), for the fits.
const IrisOpening& LensIris();
// The light's own image's radius, mm (a sun 0.53 degrees across): the least a
// ghost's sprite is.
double LensSunImageRadius();
// The mesh pass's count of the ghosts it drew (LensGhostsDrawn).
void SetLensGhostsDrawn(int drawn);

// The lens in use's name, its ghosts drawn at the last refresh and all of them.
const char* LensName();
int LensGhostsDrawn();
int LensGhostCount();
