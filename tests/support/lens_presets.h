// The preset lenses the tests run over: every lens file in lenses/, found by
// looking, so that a new preset is tested without a list to keep.
#pragma once

#include <string>
#include <vector>

#include "optics/lens_file.h"

// The presets' names (their file names without ".toml"), sorted; at least one.
std::vector<std::string> LensPresetNames();
// The preset's file: <source>/lenses/<name>.toml.
std::string LensPresetPath(const std::string& name);
// The preset read from its file; a failure to read it fails the test, with
// the reader's message, and gives a default lens.
Lens ReadLensPreset(const std::string& name);
