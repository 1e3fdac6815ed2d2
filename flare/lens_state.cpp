/*
 * Holds the one lens state and hands out its fields. LensGhostCount and LensGhostFits check inUse;
 * the other getters return whatever the state still holds, so ask LensInUse first.
 */
#include "flare/lens_state.h"

LensState g_Lens;

bool LensInUse() { return g_Lens.inUse; }

double LensFullAperture() { return g_Lens.fullAperture; }

double LensBaseGain() { return g_Lens.baseGain; }

double LensEfl() { return g_Lens.efl; }

double LensGhostDiscToQuad() { return g_Lens.discToQuad; }

double LensFNumber() { return g_Lens.fnumber; }

const char* LensFNumberLabel() { return g_Lens.label; }

const char* LensName() { return g_Lens.lens.name; }

int LensGhostsDrawn() { return g_Lens.drawn; }

int LensGhostCount() { return g_Lens.inUse ? g_Lens.system.count : 0; }

// Null also stands for a lens in use without fits, so test this, not LensInUse, before drawing
// meshes.
const GhostFitSystem* LensGhostFits() { return g_Lens.inUse ? g_Lens.fits : nullptr; }

unsigned LensFitting() { return g_Lens.fitting; }

const IrisOpening& LensIris() { return g_Lens.iris; }

double LensSunImageRadius() { return g_Lens.system.sunImageRadius; }

void SetLensGhostsDrawn(int drawn) { g_Lens.drawn = drawn; }

const Lens& LensInUseLens() { return g_Lens.lens; }
