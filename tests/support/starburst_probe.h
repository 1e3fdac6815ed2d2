// Test support: whether the starburst's transform has run.
#pragma once

#include "optics/starburst.h"

// Whether ComputeStarburst ran since ResetStarburstState (which every test
// starts after): the pattern's centre is its brightest point, never 0 once
// computed.
inline bool StarburstComputed() {
  return StarburstPower()[kStarburstGrid / 2 * kStarburstGrid + kStarburstGrid / 2] != 0.0f;
}
