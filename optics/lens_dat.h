// Lens tables as renderers keep them (*.dat): one surface a line from the
// front, four numbers separated by blanks, '#' starting a comment:
//
//   # radius  thickness  n      diameter
//   29.475    3.76       1.670  25.2
//   0         4.5        0      17.1      # the stop
//
// - radius: mm, 0 = flat; positive when the centre lies behind the surface.
// - thickness: mm to the next surface (the last row's is not used).
// - n: the index after the surface at the d line, 1 = air; 0 marks the stop,
//   which is flat (radius 0) with air after it. No Abbe numbers: no dispersion.
// - diameter: the clear aperture, mm.
// A comment before the first row that names a column "axpos" selects the
// other convention: the second column is then the distance from the previous
// surface, 0 in the first row.
//
// The table carries no name, iris, coating or exposure: the name is the
// file's, the lens starts at its full aperture with a round iris, uncoated,
// at exposure 1 (the command line can change them). The limits and checks are
// those of every lens file: 64 KiB, 2 to 32 rows, every number finite and in
// the TOML fields' ranges, CheckLens.
#pragma once

#include <cstddef>

#include "optics/lens.h"

// Parses `text` (the whole file) named `fileName` as a lens table into
// *lens; on failure false with "FILE:LINE: what is wrong" in `message` and
// *lens untouched.
bool ParseLensTable(const char* text, size_t size, const char* fileName, Lens* lens,
                    char* message, size_t messageSize);
