// Lens files: a prescription as TOML, its surfaces from the front.
//
//   name = "Double-Gauss 50 mm f/2"
//   exposure = 1.0            # a factor on the ghosts' gain that needs no guessing
//                             # (optics/auto_exposure.h), above 0 up to 1e6; default 1
//
//   [[surface]]               # 2 to 32 of them, the stop included
//   radius    = 29.475        # mm, 0 = flat; positive when the centre lies behind
//   thickness = 3.76          # mm to the next surface (the last one's is not used)
//   ior       = 1.670         # index after the surface at 587.6 nm, 1 = air
//   abbe      = 47.1          # Abbe number of the glass after it, 10 to 150;
//                             # optional (none: no dispersion)
//   diameter  = 25.2          # clear aperture, mm
//   stop      = true          # exactly one surface, flat: the aperture stop at full aperture
//
//   [aperture]
//   fnumber   = 2.0           # the f-number to start at (faster than the lens opens fully)
//   blades    = 6             # 0 (round) or 5 to 16; default 0
//   roundness = 0.0           # 0 to 1; default 0
//   rotation  = 0.0           # degrees, -360 to 360; default 0
//
//   [coating]                 # optional; default none
//   kind       = "quarter-wave"  # "none" or "quarter-wave" (on glass-air faces only)
//   ior        = 1.38        # the layer's index, 1 to 3; default 1.38 (MgF2)
//   wavelength = 550.0       # nm where the layer is a quarter wave, 300 to 1000; default 550
//
// No other keys; every number finite and in its range; the lens must be
// buildable (no surface overlapping the next, no index below 1, no radius
// smaller than half its diameter) and focus (a positive focal length and back
// focal distance). A file over kMaxLensFileBytes is refused unread.
#pragma once

#include <cstddef>

#include "optics/lens.h"

constexpr long kMaxLensFileBytes = 64 * 1024;

// Parses `text` (the whole file, at most 64 KiB) named `fileName` into *lens. On failure returns
// false and writes "FILE:LINE: what is wrong" into `message` (size `messageSize`), *lens untouched.
bool ParseLensFile(const char* text, size_t size, const char* fileName, Lens* lens,
                   char* message, size_t messageSize);

// Reads the file at `path` then parses it, with the same results; a missing,
// unreadable or too large file is an error too (line 0).
bool ReadLensFile(const char* path, Lens* lens, char* message, size_t messageSize);
