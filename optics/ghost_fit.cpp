#include "optics/ghost_fit.h"

// A first stand-in: no ghost is fitted yet.
bool BuildGhostFits(const Lens& lens, GhostFitSystem* system) {
  (void)lens;
  system->count = 0;
  return false;
}

double LightImageHeight(const GhostFitSystem& system, int channel, double t) {
  return system.efl[channel] * t;
}

bool CollapseGhost(const GhostFitSystem&, int, int, double, CollapsedGhost*) { return false; }

void EvaluateGhost(const CollapsedGhost&, double, double, GhostPoint* point) { *point = {}; }

void EvaluateGhostClips(const CollapsedGhost&, double, double, GhostPoint* point) { *point = {}; }

int FitTermCount(bool, bool, int) { return 0; }

Monomial FitMonomial(bool, bool, int) { return {0, 0, 0}; }
