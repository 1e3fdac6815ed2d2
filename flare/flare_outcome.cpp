/*
 * Holds the flare's latest outcome, starting as outside with intensity 0, and names each sight for
 * printing.
 */
#include "flare/flare_outcome.h"

FlareOutcome g_FlareOutcome = {FlareSight::Outside, 0.0f};

void ResetFlareOutcome() { g_FlareOutcome = FlareOutcome{FlareSight::Outside, 0.0f}; }

const char* FlareSightName(FlareSight sight) {
  // Indexed by FlareSight.
  static const char* const kNames[] = {"outside", "occluded", "drawn"};
  return kNames[static_cast<int>(sight)];
}
