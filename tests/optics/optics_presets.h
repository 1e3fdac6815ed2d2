// Lenses for the optics tests: the presets in lenses/, read through the lens
// file reader, and small lenses made in code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "optics/ghost_fit.h"
#include "optics/lens.h"

// The preset lenses/<name>.toml; fails the test (and returns an empty lens)
// when it does not read.
Lens PresetLens(const std::string& name);

// The names of every preset in lenses/ (tests/support/lens_presets.h).
std::vector<std::string> PresetNames();

// A preset and its ghosts' fits.
struct FittedLens {
  Lens lens;
  GhostFitSystem system;
  bool built;  // BuildGhostFits succeeded (the test fails where it did not)
};

// The preset lenses/<name>.toml fitted afresh (large: free it when done).
std::unique_ptr<FittedLens> FitPreset(const std::string& name);

// The preset lenses/<name>.toml fitted once per test process, and kept.
const FittedLens& FittedPreset(const std::string& name);

// A lens from rows of {radius, thickness, ior, diameter}, `stop` the index of
// the stop row; no dispersion, no coating, exposure 1, f/4.
struct LensRow {
  double radius, thickness, ior, diameter;
};
Lens LensFromRows(const LensRow* rows, int count, int stop);
