#pragma once

#include "picture.h"

// The four lens-flare sprites. Each is drawn radially around the centre of
// its square and is black well before the border, so that drawn additively
// onto the scene it shows no square edge.

// A bright white core with a quick fall-off.
Picture MakeHardGlow();

// A wide, soft glow.
Picture MakeBigGlow();

// A thin soft ring with a faint inside and a hint of colour fringing.
Picture MakeHalo();

// Thin radial rays around a small core.
Picture MakeStreaks();

// The program's 64 x 64 icon: a small flare on black.
Picture MakeIcon(int side);
