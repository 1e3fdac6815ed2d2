// Inside the SDL backend only: which display mode serves a fullscreen request.
#pragma once

#include <vector>

struct DisplayModeOffer {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // as the display reports it: 15, 16, 24 or 32
};

// The index in `offers` of the mode for a width x height picture of
// colourBits: a mode of that depth first, else the nearest deeper one (a
// 16-bit picture shows in a 24-bit mode), else the nearest shallower one;
// among equals the first listed. -1 when no mode has that size. 15-bit modes
// count as 16 and 24-bit ones as 32, since a 24-bit mode keeps a padding byte.
int ChooseDisplayMode(const std::vector<DisplayModeOffer>& offers, int width, int height,
                      int colourBits);
