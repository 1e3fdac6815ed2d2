/*
 * Reads a plain table of numbers into a lens, one row a surface. Each line is cut at its '#',
 * split into words and range-checked into the next free surface; a header comment can switch the
 * meaning of the second column, which is converted once all rows are in. The shared checks, the
 * starting f-number and the name follow in that order. All this happens on a local lens, which is
 * copied to the caller's on success.
 */
#include "optics/lens_dat.h"

#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "optics/lens_checks.h"
#include "optics/lens_file.h"

namespace {

constexpr const char* kStopHint = "a lens table marks it with a row of radius 0 and n 0";

struct Column {
  const char* name;
  double low, high;  // the TOML field's range: above `low` (or from it) up to `high`
  bool lowIncluded;
};

// Radius, thickness (or axpos), n (0: the stop) and diameter.
constexpr Column kColumns[4] = {{"radius", -1e5, 1e5, true},
                                {"thickness", -1e3, 1e3, true},
                                {"n", 0.0, 3.0, true},
                                {"diameter", 0.0, 1e3, false}};

// Whether `comment` (without its '#') names a column "axpos".
bool NamesAxpos(std::string_view comment) {
  for (const std::string_view word : LineWords(comment)) {
    // Takes the first run of letters in each word, in lower case, so "[AxPos(mm)]" still gives
    // "axpos". Characters before the run are skipped, and the first one after it ends the word.
    std::string lower;
    for (const char c : word) {
      if (std::isalpha(static_cast<unsigned char>(c))) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (!lower.empty()) {
        break;
      }
    }
    if (lower == "axpos") {
      return true;
    }
  }
  return false;
}

bool ReadNumber(std::string_view word, const Column& column, int line, double* value,
                LensProblem* problem) {
  if (!ParseDecimal(word, value)) {
    *problem = {line, LensPrintf("%s %s is not a number", column.name,
                                 QuotedWord(word).c_str())};
    return false;
  }
  // The lower bound is open for the diameter, which must not be 0, and closed for n, where 0 has a
  // meaning. *value already holds the number when the range refuses it; ReadRow passes a local
  // array, so no surface sees it.
  if (*value <= column.high && (column.lowIncluded ? *value >= column.low : *value > column.low)) {
    return true;
  }
  *problem = {line, LensPrintf("%s must be %s %g to %g (it is %g)", column.name,
                               column.lowIncluded ? "from" : "above", column.low, column.high,
                               *value)};
  return false;
}

// One row into `surface`; `axpos` names the second column.
bool ReadRow(const std::vector<std::string_view>& words, int line, bool axpos,
             LensSurface* surface, LensProblem* problem) {
  if (words.size() != 4) {
    *problem = {line, LensPrintf("a row of a lens table has 4 numbers (radius, %s, n, "
                                 "diameter); this one has %zu words",
                                 axpos ? "axpos" : "thickness", words.size())};
    return false;
  }
  double values[4];
  for (int k = 0; k < 4; ++k) {
    // Works on a copy because the shared table is constant; only the name in the messages changes,
    // while the range stays that of thickness.
    Column column = kColumns[k];
    column.name = k == 1 && axpos ? "axpos" : column.name;
    if (!ReadNumber(words[k], column, line, &values[k], problem)) {
      return false;
    }
  }
  // Only exactly 0 marks the stop. An n such as 0.5 passes the column's range, is stored as an
  // index and is refused later by CheckLens, which wants at least 1.
  const bool stop = values[2] == 0.0;
  if (stop && values[0] != 0.0) {
    *problem = {line, LensPrintf("n 0 marks the stop, which is flat: its radius must be 0, "
                                 "not %g",
                                 values[0])};
    return false;
  }
  *surface = {values[0], values[1], stop ? 1.0 : values[2], 0.0, values[3], stop, line};
  return true;
}

// The axpos convention: each row's second column is its distance from the
// row before, so each surface's thickness is the next row's.
bool AxposToThickness(Lens* lens, LensProblem* problem) {
  if (lens->count > 0 && lens->surfaces[0].thickness != 0.0) {
    *problem = {lens->surfaces[0].line,
                LensPrintf("the header names the second column axpos (the distance from the "
                           "surface before), but the first row's is %g, not 0; if it holds "
                           "thicknesses, name that column thickness",
                           lens->surfaces[0].thickness)};
    return false;
  }
  // Has to run from front to back, as each step reads the next row before that row is overwritten.
  // Distances 0, 3, 5 become thicknesses 3, 5, 0; from back to front they would all become 0.
  for (int i = 0; i < lens->count; ++i) {
    lens->surfaces[i].thickness = i + 1 < lens->count ? lens->surfaces[i + 1].thickness : 0.0;
  }
  return true;
}

bool ReadTable(std::string_view text, const char* fileName, Lens* lens, LensProblem* problem) {
  bool axpos = false;
  const std::vector<std::string_view> lines = TextLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    // Without a '#' this is npos, and substr then keeps the whole line.
    const size_t hash = lines[i].find('#');
    const std::vector<std::string_view> words = LineWords(lines[i].substr(0, hash));
    if (words.empty()) {
      // Only a line with no numbers on it, before the first row, can select axpos; once selected
      // it stays so.
      axpos = axpos || (lens->count == 0 && hash != std::string_view::npos &&
                        NamesAxpos(lines[i].substr(hash + 1)));
      continue;
    }
    // Tested before the row is stored, since count is the index it would be written to.
    if (lens->count == kMaxLensSurfaces) {
      *problem = {line, LensPrintf("more than %d surfaces", kMaxLensSurfaces)};
      return false;
    }
    if (!ReadRow(words, line, axpos, &lens->surfaces[lens->count], problem)) {
      return false;
    }
    ++lens->count;
  }
  // Comes before CheckLens, whose gap tests read the second column as thickness to the next
  // surface.
  if (axpos && !AxposToThickness(lens, problem)) {
    return false;
  }
  if (!CheckLens(*lens, kStopHint, problem)) {
    return false;
  }
  StartAtFullAperture(lens);
  // The empty name makes NameLens take the file's.
  NameLens("", fileName, lens);
  return true;
}

}  // namespace

bool ParseLensTable(const char* text, size_t size, const char* fileName, Lens* lens,
                    char* message, size_t messageSize) {
  LensProblem problem{0, ""};
  if (size > static_cast<size_t>(kMaxLensFileBytes)) {
    problem.what = LensPrintf("over %ld KiB, not read", kMaxLensFileBytes / 1024);
  } else {
    Lens read = DefaultLens();
    if (ReadTable(std::string_view(text, size), fileName, &read, &problem)) {
      *lens = read;
      return true;
    }
  }
  WriteLensMessage(fileName, problem, message, messageSize);
  return false;
}
