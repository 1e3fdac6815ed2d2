// A lens written out as a TOML lens file (--print-lens): whatever format it
// was read from, the text reads back (ParseLensFile) to the same lens, every
// number exactly, so to the same ghosts.
#pragma once

#include <string>

#include "optics/lens.h"

// `lens` (one that passed the reader's checks) as a TOML lens file: name,
// exposure, [aperture] (fnumber, blades, roundness, rotation), [coating]
// (kind, ior, wavelength) and its [[surface]] tables in order (abbe only
// where the glass disperses, stop only on the stop). Each number is written
// in the fewest digits that read back to it exactly.
std::string FormatLensFile(const Lens& lens);

// The shortest decimal that reads back to `value` (finite), with a point or
// an exponent so that TOML reads it as a float: "29.475", "1.0", "1e+05".
std::string ExactDecimal(double value);
