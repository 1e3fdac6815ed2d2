// What flare files and lens files read alike from a TOML node: a number that
// must lie in a range, and the problem, with its line, when it does not.
#pragma once

#include <toml++/toml.h>

#include <string>
#include <string_view>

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

// A whole number at `node`: an integer, or a float with no fraction (6.0 is
// 6), within `low` to `high` into *value; else false (the message is the
// caller's to give).
bool ReadTomlWholeNumber(const toml::node& node, long long low, long long high, long long* value);

// Of `known` (`count` keys), the one nearest to `key`, for "did you mean":
// one that begins with `key` or that `key` begins with (a short or a long
// spelling), else the one fewest edits (letters added, removed, changed or
// two swapped) away when those are at most a third of the longer word;
// null when none is near.
const char* NearestKey(std::string_view key, const char* const* known, size_t count);
