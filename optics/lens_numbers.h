// The figures a photographer reads off a lens, in one wording for every
// place that shows them (the "loaded" message, --print-ghosts, --print-lens).
#pragma once

#include <string>

#include "optics/lens.h"

// "EFL 50.36 mm, BFD 36.11 mm, f/2.03": the focal length and back focal
// distance at the d line and the f-number at the full stop, two decimals
// each. Meant for a lens that focuses (a lens file that reads).
std::string LensNumbersText(const Lens& lens);

// "N ghost" or "N ghosts", as the count asks.
std::string GhostCountText(int ghosts);

// "# NAME: EFL 50.36 mm, BFD 36.11 mm, f/2.03, 45 ghosts\n": the lens's name
// (control characters a '?', so that it stays one comment line) and its
// numbers as a TOML comment, for the top of --print-lens's and
// --print-ghosts's output; `ghosts` the lens's count.
std::string LensNumbersComment(const Lens& lens, int ghosts);
