/*
 * Picks a fullscreen mode in one pass, ranking offers of the exact size by their stored depth's
 * distance from the wished one.
 */
#include "platform/display_mode.h"

#include <cstdlib>

namespace {

int StoredBits(int bits) {
  if (bits == 15) {
    return 16;
  }
  return bits == 24 ? 32 : bits;
}

// Lower is better: the same depth, then deeper ones by distance, then
// shallower ones by distance.
int Rank(int offered, int wished) {
  const int distance = std::abs(offered - wished);
  // The 1000 outweighs real depth differences: wishing 16, a 32-bit offer ranks 16, an 8-bit one
  // 1008.
  return offered >= wished ? distance : 1000 + distance;
}

}  // namespace

int ChooseDisplayMode(const std::vector<DisplayModeOffer>& offers, int width, int height,
                      int colourBits) {
  const int wished = StoredBits(colourBits);
  int best = -1;
  int bestRank = 0;
  for (int i = 0; i < static_cast<int>(offers.size()); ++i) {
    const DisplayModeOffer& offer = offers[static_cast<size_t>(i)];
    if (offer.width != width || offer.height != height) {
      continue;
    }
    const int rank = Rank(StoredBits(offer.bitsPerPixel), wished);
    // Strict, so the earlier of equals stays.
    if (best < 0 || rank < bestRank) {
      best = i;
      bestRank = rank;
    }
  }
  return best;
}
