/*
 * Checks a TOML node's type, then its range, and writes *value only when both pass, so a failed
 * read leaves the caller's number as it was.
 */
#include "optics/toml_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

bool InTomlRange(double value, const TomlRange& range) {
  // An excluded low of 0 turns 0 away but takes 0.001; NaN and infinities fail whatever the
  // bounds.
  return std::isfinite(value) && value <= range.high &&
         (range.lowIncluded ? value >= range.low : value > range.low);
}

bool ReadTomlNumber(const toml::node& node, const char* name, const TomlRange& range,
                    double* value, TomlProblem* problem) {
  const int line = std::max(1, static_cast<int>(node.source().begin.line));
  const std::optional<double> number = node.value<double>();
  if (!node.is_number() || !number) {
    *problem = {line, std::string(name) + " must be a number"};
    return false;
  }
  if (!InTomlRange(*number, range)) {
    char text[160];
    std::snprintf(text, sizeof text, "%s must be %s %g to %g", name,
                  range.lowIncluded ? "from" : "above", range.low, range.high);
    *problem = {line, text};
    return false;
  }
  *value = *number;
  return true;
}
