// What flare files and lens files read alike from a TOML node: a number that
// must lie in a range, and the problem, with its line, when it does not.
#pragma once

#include <toml++/toml.h>

#include <string>

// A failure with the line it is on.
struct TomlProblem {
  int line;
  std::string what;
};

// From `low` (included or not) up to `high`, included.
struct TomlRange {
  double low, high;
  bool lowIncluded;
};

// True for a finite `value` within `range`.
bool InTomlRange(double value, const TomlRange& range);

// The number (integer or float) at `node` into *value when it is within
// `range`; else false with "NAME must be a number" or "NAME must be from LOW
// to HIGH" (or "above LOW") and the node's line in *problem.
bool ReadTomlNumber(const toml::node& node, const char* name, const TomlRange& range,
                    double* value, TomlProblem* problem);
