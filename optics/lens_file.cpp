/*
 * Reads a lens file from disk, picks the format by the file name's ending and hands the text to
 * that format's reader; the TOML reader itself is here too. TOML is read by tables of fields:
 * ReadFields walks a table's keys, stores plain numbers through member pointers and calls a
 * function for the rest, and those functions lead back into ReadFields for nested tables. The
 * finished lens then goes through CheckLens. Reading works on a local lens, so a failure leaves
 * the caller's as it was.
 */
#include "optics/lens_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "optics/lens_checks.h"
#include "optics/lens_dat.h"
#include "optics/lens_zmx.h"
#include "optics/toml_fields.h"
#include "optics/toml_text.h"

namespace {

using Problem = TomlProblem;
using Range = TomlRange;

// The line a node starts on; the file's root table counts as line 1.
int LineOf(const toml::node& node) {
  return std::max(1, static_cast<int>(node.source().begin.line));
}

// One key of a table: a number in a range stored in `number`, or read by `read`.
template <typename T>
struct Field {
  const char* key;
  bool required;
  Range range;
  // Each entry in the tables below sets either `number` or `read` and leaves the other null.
  // ReadFields tests `number` first and calls `read` without a test, so an entry with neither
  // would crash. `range` matters only with `number`.
  double T::*number;
  bool (*read)(const toml::node& node, T* target, Problem* problem);
};

template <typename T, size_t N>
std::string KeyList(const Field<T> (&fields)[N]) {
  std::string list;
  for (size_t i = 0; i < N; ++i) {
    // Joins the keys as a sentence does: the coating's give "kind, ior or wavelength".
    list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(fields[i].key);
  }
  return list;
}

// "unknown key "KEY" in WHAT; did you mean NEAREST?", or with the keys it
// takes when none is near.
template <typename T, size_t N>
std::string UnknownKey(std::string_view name, const char* what, const Field<T> (&fields)[N]) {
  const char* keys[N];
  for (size_t i = 0; i < N; ++i) {
    keys[i] = fields[i].key;
  }
  const char* nearest = NearestKey(name, keys, N);
  const std::string start = "unknown key " + QuotedWord(name) + " in " + what;
  return nearest != nullptr ? start + "; did you mean " + nearest + "?"
                            : start + " (" + KeyList(fields) + ")";
}

// Reads every key of `table` (named `what` in messages) by `fields`: an
// unknown key is a problem (first, so that a misspelt key is named as such),
// and so is a missing required one.
template <typename T, size_t N>
bool ReadFields(const toml::table& table, const char* what, const Field<T> (&fields)[N],
                T* target, Problem* problem) {
  for (const auto& [key, node] : table) {
    const std::string_view name = key.str();
    if (std::none_of(std::begin(fields), std::end(fields),
                     [name](const Field<T>& f) { return name == f.key; })) {
      *problem = {LineOf(node), UnknownKey(name, what, fields)};
      return false;
    }
  }
  for (const Field<T>& field : fields) {
    // A missing key has no line of its own, so the line of the table that lacks it is reported.
    if (field.required && !table.contains(field.key)) {
      *problem = {LineOf(table), LensPrintf("%s has no %s", what, field.key)};
      return false;
    }
  }
  // Keys are read in the table's order, not that of `fields`, so no reader may count on another
  // key having been read before it. The search below cannot fail, because the first loop has
  // already refused every unknown key.
  for (const auto& [key, node] : table) {
    const std::string_view name = key.str();
    const Field<T>* field = std::find_if(std::begin(fields), std::end(fields),
                                         [name](const Field<T>& f) { return name == f.key; });
    const bool read = field->number != nullptr
                          ? ReadTomlNumber(node, field->key, field->range, &(target->*field->number),
                                       problem)
                          : field->read(node, target, problem);
    if (!read) {
      return false;
    }
  }
  return true;
}

bool ReadStop(const toml::node& node, LensSurface* surface, Problem* problem) {
  if (!node.is_boolean()) {
    *problem = {LineOf(node), "stop must be true or false"};
    return false;
  }
  // The type is settled above, so the fallback value is not what decides here.
  surface->stop = node.value_or(false);
  return true;
}

// Ranges wide enough for any real lens; the physical checks come after.
constexpr Field<LensSurface> kSurfaceFields[] = {
    {"radius", true, {-1e5, 1e5, true}, &LensSurface::radius, nullptr},
    {"thickness", true, {-1e3, 1e3, true}, &LensSurface::thickness, nullptr},
    {"ior", true, {0.0, 3.0, false}, &LensSurface::ior, nullptr},
    {"abbe", false, {10.0, 150.0, true}, &LensSurface::abbe, nullptr},
    {"diameter", true, {0.0, 1e3, false}, &LensSurface::diameter, nullptr},
    {"stop", false, {}, nullptr, ReadStop},
};

bool ReadBlades(const toml::node& node, Lens* lens, Problem* problem) {
  long long blades = 0;
  // The range alone would let 1 to 4 through, so they are refused separately: 0 and 5 pass, 3 does
  // not.
  if (!ReadTomlWholeNumber(node, 0, 16, &blades) || (blades != 0 && blades < 5)) {
    *problem = {LineOf(node), "blades must be 0 (round) or a whole number from 5 to 16"};
    return false;
  }
  lens->blades = static_cast<int>(blades);
  return true;
}

constexpr Field<Lens> kApertureFields[] = {
    {"fnumber", true, {0.5, 128.0, true}, &Lens::fnumber, nullptr},
    {"blades", false, {}, nullptr, ReadBlades},
    {"roundness", false, {0.0, 1.0, true}, &Lens::roundness, nullptr},
    {"rotation", false, {-360.0, 360.0, true}, &Lens::rotation, nullptr},
};

bool ReadCoatingKind(const toml::node& node, LensCoating* coating, Problem* problem) {
  const std::optional<std::string_view> kind = node.value<std::string_view>();
  // The match is exact, case included. As `kind` is required, a [coating] table that gives just an
  // index or a wavelength is refused.
  if (node.is_string() && kind && (*kind == "none" || *kind == "quarter-wave")) {
    coating->kind = *kind == "none" ? CoatingKind::None : CoatingKind::QuarterWave;
    return true;
  }
  *problem = {LineOf(node), "kind must be \"none\" or \"quarter-wave\""};
  return false;
}

constexpr Field<LensCoating> kCoatingFields[] = {
    {"kind", true, {}, nullptr, ReadCoatingKind},
    {"ior", false, {1.0, 3.0, true}, &LensCoating::ior, nullptr},
    {"wavelength", false, {300.0, 1000.0, true}, &LensCoating::wavelength, nullptr},
};

// The step between a node and ReadFields, used for each nested table: it refuses a key that holds
// some other type, such as aperture = 2, before its fields are looked up.
template <typename T, size_t N>
bool ReadTable(const toml::node& node, const char* what, const Field<T> (&fields)[N], T* target,
               Problem* problem) {
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    *problem = {LineOf(node), std::string(what) + " must be a table"};
    return false;
  }
  return ReadFields(*table, what, fields, target, problem);
}

bool ReadName(const toml::node& node, Lens* lens, Problem* problem) {
  const std::optional<std::string_view> name = node.value<std::string_view>();
  // A name that is too long is refused, not cut as NameLens would do. The limit is 63 bytes, which
  // leaves room for the NUL written below.
  if (!node.is_string() || !name || name->empty() || name->size() >= sizeof lens->name) {
    *problem = {LineOf(node), LensPrintf("name must be a string of 1 to %zu bytes",
                                     sizeof lens->name - 1)};
    return false;
  }
  std::memcpy(lens->name, name->data(), name->size());
  lens->name[name->size()] = '\0';
  return true;
}

bool ReadSurfaces(const toml::node& node, Lens* lens, Problem* problem) {
  const toml::array* surfaces = node.as_array();
  if (surfaces == nullptr) {
    *problem = {LineOf(node), "surface must be [[surface]] tables"};
    return false;
  }
  for (const toml::node& entry : *surfaces) {
    // Guards the array before the reference to its next element is taken.
    if (lens->count == kMaxLensSurfaces) {
      *problem = {LineOf(entry), LensPrintf("more than %d surfaces", kMaxLensSurfaces)};
      return false;
    }
    LensSurface& surface = lens->surfaces[lens->count];
    // Sets what optional keys may leave unsaid (no dispersion, not the stop) and records the line,
    // which CheckLens uses to point its messages at this surface.
    surface = {0.0, 0.0, 1.0, 0.0, 0.0, false, LineOf(entry)};
    if (!ReadTable(entry, "[[surface]]", kSurfaceFields, &surface, problem)) {
      return false;
    }
    // Counted only once fully read. An empty array gets through with count 0 and is refused by
    // CheckLens.
    ++lens->count;
  }
  return true;
}

bool ReadAperture(const toml::node& node, Lens* lens, Problem* problem) {
  // Aperture values are fields of Lens itself, so the lens is the target; the coating below has a
  // struct of its own.
  return ReadTable(node, "[aperture]", kApertureFields, lens, problem);
}

bool ReadCoating(const toml::node& node, Lens* lens, Problem* problem) {
  // Keys the table leaves out keep the values DefaultLens gave, index 1.38 and 550 nm.
  return ReadTable(node, "[coating]", kCoatingFields, &lens->coating, problem);
}

// The top level of the file. The readers named here must be defined above it, and each one fills
// its own part of the same lens.
constexpr Field<Lens> kLensFields[] = {
    {"name", true, {}, nullptr, ReadName},
    {"surface", true, {}, nullptr, ReadSurfaces},
    {"aperture", true, {}, nullptr, ReadAperture},
    {"coating", false, {}, nullptr, ReadCoating},
    {"exposure", false, {0.0, 1e6, false}, &Lens::exposure, nullptr},
};

constexpr const char* kTomlStopHint = "mark one flat surface stop = true";

bool ReadLens(const toml::table& root, Lens* lens, Problem* problem) {
  if (!ReadFields(root, "the file", kLensFields, lens, problem)) {
    return false;
  }
  LensProblem fault;
  // Runs after all keys are read, since it compares neighbouring surfaces and traces the whole
  // lens for its focus. Its fault is of another type and is copied over field by field.
  if (!CheckLens(*lens, kTomlStopHint, &fault)) {
    *problem = {fault.line, fault.what};
    return false;
  }
  return true;
}

void WriteMessage(const char* fileName, const Problem& problem, char* message,
                  size_t messageSize) {
  WriteLensMessage(fileName, {problem.line, problem.what}, message, messageSize);
}

// Whether `text` ends in `end` (lower case), the case ignored.
bool EndsWith(std::string_view text, std::string_view end) {
  // Without this test the subtraction below would wrap around for a text shorter than the ending,
  // and the index would be out of bounds.
  if (text.size() < end.size()) {
    return false;
  }
  for (size_t i = 0; i < end.size(); ++i) {
    // Only the text is lowered, so an `end` with capitals would never match. For "A.DAT" and
    // ".dat" the comparison starts at index 5 - 4 = 1.
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseLensFile(const char* text, size_t size, const char* fileName, Lens* lens,
                   char* message, size_t messageSize) {
  Problem problem;
  if (size > static_cast<size_t>(kMaxLensFileBytes)) {
    WriteMessage(fileName, {0, LensPrintf("over %ld KiB, not read", kMaxLensFileBytes / 1024)},
                 message, messageSize);
    return false;
  }
  // The parser reports bad syntax by throwing; the catch turns that into the same message form as
  // any other fault, so callers see just false.
  try {
    const std::string safe = WithoutConfusingCharacters(std::string(text, size));
    const toml::table root = toml::parse(safe, std::string_view(fileName));
    Lens read = DefaultLens();
    if (ReadLens(root, &read, &problem)) {
      *lens = read;
      return true;
    }
  } catch (const toml::parse_error& failure) {
    problem = {static_cast<int>(failure.source().begin.line), std::string(failure.description())};
    // Any ending that is not .dat or .zmx is read as TOML, so a table saved as "lens.txt" fails
    // with a syntax error. The added words tell the user why.
    if (!EndsWith(fileName, ".toml")) {
      problem.what += " (read as a TOML lens file, by its name; .dat and .zmx files are read as "
                      "lens tables and Zemax files)";
    }
  }
  WriteMessage(fileName, problem, message, messageSize);
  return false;
}

void ApplyLensOverrides(const LensOverrides& overrides, Lens* lens) {
  // A negative count means that no override was given, as 0 is a valid choice: a round iris.
  if (overrides.blades >= 0) {
    lens->blades = overrides.blades;
  }
  if (overrides.coatingSet) {
    // Only the kind changes; the layer's index and wavelength stay as the file or the defaults set
    // them.
    lens->coating.kind = overrides.coating;
  }
}

LensFormat LensFormatOf(const char* path) {
  return EndsWith(path, ".dat") ? LensFormat::Table
         : EndsWith(path, ".zmx") ? LensFormat::Zemax
                                  : LensFormat::Toml;
}

bool ParseLensText(LensFormat format, const char* text, size_t size, const char* fileName,
                   Lens* lens, char* message, size_t messageSize) {
  if (format == LensFormat::Table) {
    return ParseLensTable(text, size, fileName, lens, message, messageSize);
  }
  if (format == LensFormat::Zemax) {
    return ParseZemaxLens(text, size, fileName, lens, message, messageSize);
  }
  return ParseLensFile(text, size, fileName, lens, message, messageSize);
}

bool ReadLensFile(const char* path, Lens* lens, char* message, size_t messageSize) {
  std::error_code failure;
  // Asking for the size first keeps a huge file out of memory. The error_code form reports a
  // missing file through `failure` instead of throwing.
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) {
    WriteMessage(path, {0, "cannot be read (" + failure.message() + ")"}, message, messageSize);
    return false;
  }
  if (size > static_cast<std::uintmax_t>(kMaxLensFileBytes)) {
    WriteMessage(path, {0, LensPrintf("over %ld KiB, not read", kMaxLensFileBytes / 1024)}, message,
                 messageSize);
    return false;
  }
  // Binary mode hands over the bytes unchanged, line ends included, so sizes agree and the readers
  // do their own line splitting.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  const std::string content = text.str();
  // The size is tested again because the file may have grown since it was asked for. A failed open
  // shows in `file`; an empty file sets the fail bit of `text` alone, so it goes on to the reader
  // with size 0 and is refused there.
  if (!file || content.size() > static_cast<size_t>(kMaxLensFileBytes)) {
    WriteMessage(path, {0, "cannot be read"}, message, messageSize);
    return false;
  }
  return ParseLensText(LensFormatOf(path), content.data(), content.size(), path, lens, message,
                       messageSize);
}
