// Lens files: a prescription as TOML, its surfaces from the front. Files
// named *.dat and *.zmx are read as lens tables and Zemax files instead
// (optics/lens_dat.h, optics/lens_zmx.h), with the same limits and checks.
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
// No other keys (an unknown one is named with the nearest known key); every
// number finite and in its range, a whole number where one is asked (6.0 is
// 6); the lens must pass CheckLens (optics/lens_checks.h): buildable, in air
// after its last surface, and focusing. A file over kMaxLensFileBytes is
// refused unread.
#pragma once

#include <cstddef>

#include "optics/lens.h"

constexpr long kMaxLensFileBytes = 64 * 1024;

// Parses `text` (the whole file, at most 64 KiB) named `fileName` as TOML into *lens. On failure
// returns false and writes "FILE:LINE: what is wrong" into `message` (size `messageSize`), *lens
// untouched. A syntax error in a file whose name does not end in .toml says it was read as TOML.
bool ParseLensFile(const char* text, size_t size, const char* fileName, Lens* lens,
                   char* message, size_t messageSize);

// What the command line sets over a lens file's own, in every format
// (--blades N, --coating quarter-wave|none): the rest is the file's.
struct LensOverrides {
  int blades = -1;           // 0 or 5 to 16; -1: the file's
  bool coatingSet = false;   // when set, the coating's kind is `coating` (its layer the file's)
  CoatingKind coating = CoatingKind::None;
};

// `lens` with what `overrides` sets.
void ApplyLensOverrides(const LensOverrides& overrides, Lens* lens);

// The formats a lens file can be in, chosen by the file's extension.
enum class LensFormat { Toml, Table, Zemax };

// .dat (a lens table) or .zmx (a Zemax file), the case ignored; any other
// name is TOML.
LensFormat LensFormatOf(const char* path);

// Parses `text` in `format`, as ParseLensFile does for TOML.
bool ParseLensText(LensFormat format, const char* text, size_t size, const char* fileName,
                   Lens* lens, char* message, size_t messageSize);

// Reads the file at `path` then parses it in the format its name gives, with
// the same results; a missing, unreadable or too large file is an error too
// (line 0).
bool ReadLensFile(const char* path, Lens* lens, char* message, size_t messageSize);
