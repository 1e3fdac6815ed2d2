// Which channel's fits draw a ghost's channel: its own, or, where its own
// are left out (GhostFitChannel::dropped) at the light's angle, a
// neighbour's. A ghost drawn in two of its channels without the third shows
// a colour it does not have: the uncoated triplet's 6-0 at 25 degrees, left
// out in green only, was a saturated magenta spot on a lens whose ghosts are
// all grey, and the wide angle's 7-2, left out in blue, its brightest
// channel, was drawn orange. The rays' geometry differs between channels by
// the glass's dispersion only (a pixel or two on screen); their colour is
// the two reflecting faces', which CollapseGhost shades the stand-in's rays
// with from the channel's own tables. (The other faces' transmission stays
// the stand-in's: on a coated lens a few per cent off.)
#include "optics/ghost_fit.h"

namespace {

// The channels nearest in wavelength first: red 650, green 550, blue 450 nm.
constexpr int kNeighbours[kLensChannels][kLensChannels - 1] = {{1, 2}, {0, 2}, {1, 0}};

// Whether `fit` draws at t without a left-out range: the ranges with weight
// there (see CollapseGhost: the lower one up to the end of the hand-over,
// the upper one past its start) are kept.
bool KeptAt(const GhostFitSystem& system, const GhostFitChannel& fit, double t) {
  const bool lower = t < system.handOverTan[1], upper = t > system.handOverTan[0];
  return fit.fitted && !(lower && fit.dropped[0]) && !(upper && fit.dropped[1]);
}

}  // namespace

int GhostStandIn(const GhostFitSystem& system, int ghost, int channel, double t) {
  const GhostFit& g = system.ghosts[ghost];
  if (!g.channels[channel].fitted || KeptAt(system, g.channels[channel], t)) {
    return -1;
  }
  for (const int other : kNeighbours[channel]) {
    if (KeptAt(system, g.channels[other], t)) {
      return other;
    }
  }
  return -1;
}
