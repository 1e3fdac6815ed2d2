// The flare's chain of sprites: each element a texture, a place on the axis
// from the light through the point of the line of sight at the light's
// distance (0 at the light, 1 at that point), a colour and a size. The
// built-in chain has sixteen; a flare file (flare_file.h) or a lens
// (lens_chain.h) can replace it.
#pragma once

#include <cstdint>

#include "flare/flare_textures.h"
#include "optics/ghosts.h"

struct FlareElement {
  FlareTexture texture;
  float position;                // along the axis
  float red, green, blue, alpha;  // alpha also dims: the sprites add light
  float scale;                   // half-width, world units
  int32_t turned;                // 1: drawn turned half a turn about its centre, else 0
};

// The sprites at the light in a lens's chain, before its ghosts.
constexpr int kLensChainLeadElements = 2;
// What the largest lens needs: the sprites at the light, then one sprite for
// each colour of each ghost. Flare files may hold as many.
constexpr int kMaxFlareElements = kLensChainLeadElements + kLensChannels * kMaxGhosts;

struct FlareChain {
  FlareElement elements[kMaxFlareElements];
  int count = 0;  // drawn in order, 0 to kMaxFlareElements
};

// The same elements, bit for bit, in the same order.
bool operator==(const FlareChain& a, const FlareChain& b);

// The chain drawn while no flare file replaces it.
const FlareChain& BuiltInFlareChain();

// The chain in use, the built-in one at start.
extern FlareChain g_FlareChain;

// The flare's globals back to their start: the built-in chain, a fade that
// has measured nothing (g_FlareFade), no flare file watched, the outcome
// before any frame, and the generated textures' inputs.
void ResetFlareState();
