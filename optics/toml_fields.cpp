/*
 * Reads numbers out of parsed TOML nodes under range checks, and finds the known key closest to a
 * misspelt one. The readers write *value only on success, so a caller's default survives a
 * failure. NearestKey tries prefixes first and falls back to EditDistance, which BeginsWith also
 * uses as its case-blind comparison.
 */
#include "optics/toml_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

bool InTomlRange(double value, const TomlRange& range) {
  // The finiteness test refuses infinity even where a bound is itself infinite.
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
    // A long name is cut to fit by snprintf, never written past the buffer.
    char text[160];
    std::snprintf(text, sizeof text, "%s must be %s %g to %g", name,
                  range.lowIncluded ? "from" : "above", range.low, range.high);
    *problem = {line, text};
    return false;
  }
  *value = *number;
  return true;
}

bool ReadTomlWholeNumber(const toml::node& node, long long low, long long high,
                         long long* value) {
  long long whole = 0;
  // Integers are read exactly, not through a double, which would round values beyond 2^53.
  if (const std::optional<int64_t> integer = node.value_exact<int64_t>(); node.is_integer() &&
                                                                          integer) {
    whole = *integer;
  } else if (const std::optional<double> number = node.value<double>();
             node.is_floating_point() && number && std::isfinite(*number) &&
             std::fabs(*number) < 1e15 && std::floor(*number) == *number) {
    // Below 1e15 the cast cannot overflow, and a double still holds every whole number exactly.
    whole = static_cast<long long>(*number);
  } else {
    return false;
  }
  if (whole < low || whole > high) {
    return false;
  }
  *value = whole;
  return true;
}

namespace {

// The optimal string alignment distance (Damerau-Levenshtein without
// overlapping edits) between two short words, case ignored.
size_t EditDistance(std::string_view a, std::string_view b) {
  constexpr size_t kLongest = 64;
  // Keeps every index within the fixed rows; longer words get 64 without being compared.
  if (a.size() >= kLongest || b.size() >= kLongest) {
    return kLongest;
  }
  size_t rows[3][kLongest + 1];  // the rows for i - 2, i - 1 and i
  const auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  };
  for (size_t j = 0; j <= b.size(); ++j) {
    rows[0][j] = j;
  }
  for (size_t i = 1; i <= a.size(); ++i) {
    // Three rows are reused in turn: for i = 4 they are row 1, with i - 1 in row 0 and i - 2 in
    // row 2.
    size_t* row = rows[i % 3];
    const size_t* up = rows[(i + 2) % 3];
    const size_t* upUp = rows[(i + 1) % 3];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = up[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1);
      row[j] = std::min({up[j] + 1, row[j - 1] + 1, change});
      // A swap of neighbours costs one edit, not two: "raduis" is 1 from "radius". The i > 1 test
      // also keeps upUp unread while its row is still unfilled.
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        row[j] = std::min(row[j], upUp[j - 2] + 1);
      }
    }
  }
  return rows[a.size() % 3][b.size()];
}

bool BeginsWith(std::string_view word, std::string_view start) {
  // An empty start is refused, or an empty key would match the first known one.
  return !start.empty() && word.size() >= start.size() &&
         EditDistance(word.substr(0, start.size()), start) == 0;
}

}  // namespace

const char* NearestKey(std::string_view key, const char* const* known, size_t count) {
  // Prefixes go first because a short form can be many edits away: "diam" is 4 from "diameter",
  // over a third of 8. The earliest match in `known` wins.
  for (size_t i = 0; i < count; ++i) {
    if (BeginsWith(known[i], key) || BeginsWith(key, known[i])) {
      return known[i];
    }
  }
  const char* nearest = nullptr;
  size_t fewest = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t edits = EditDistance(key, known[i]);
    const size_t longer = std::max(key.size(), std::string_view(known[i]).size());
    // One edit needs a longer word of at least 3 letters; on a tie the earlier key stays.
    if (edits * 3 <= longer && (nearest == nullptr || edits < fewest)) {
      nearest = known[i];
      fewest = edits;
    }
  }
  return nearest;
}
