// Lenses for the optics tests: the presets in lenses/, read through the lens
// file reader, and small lenses made in code.
#pragma once

#include <string>
#include <vector>

#include "optics/lens.h"

// The preset lenses/<name>.toml; fails the test (and returns an empty lens)
// when it does not read.
Lens PresetLens(const std::string& name);

// The names of every preset in lenses/ (tests/support/lens_presets.h).
std::vector<std::string> PresetNames();

// A lens from rows of {radius, thickness, ior, diameter}, `stop` the index of
// the stop row; no dispersion, no coating, exposure 1, f/4.
struct LensRow {
  double radius, thickness, ior, diameter;
};
Lens LensFromRows(const LensRow* rows, int count, int stop);
