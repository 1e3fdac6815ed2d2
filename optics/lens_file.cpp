/*
 * Turns the text of a lens file into a checked Lens, or into one message naming the file, the line
 * and the problem. Tables of Field entries describe the keys of each TOML table, and ReadFields
 * walks them, storing numbers through member pointers and handing other values to small readers,
 * which call ReadFields again for nested tables. Once everything is read, the checks in
 * kLensChecks run in order on the finished Lens. Reading stops at the first problem, and the
 * caller's Lens is written only after every step has succeeded.
 */
#include "optics/lens_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "optics/paraxial.h"
#include "optics/toml_fields.h"
#include "optics/toml_text.h"

namespace {

using Problem = TomlProblem;
using Range = TomlRange;

// The line a node starts on; the file's root table counts as line 1.
int LineOf(const toml::node& node) {
  return std::max(1, static_cast<int>(node.source().begin.line));
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // Longer text is cut to 255 bytes by vsnprintf, so text of unknown length, such as a key from
  // the file, is joined as std::string instead.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// One key of a table: a number in a range stored in `number`, or read by `read`.
template <typename T>
struct Field {
  // Exactly one of `number` and `read` is set in an entry: ReadFields takes `number` when it is
  // not null and otherwise calls `read` without testing it. `range` matters only for numbers.
  const char* key;
  bool required;
  Range range;
  double T::*number;
  bool (*read)(const toml::node& node, T* target, Problem* problem);
};

template <typename T, size_t N>
std::string KeyList(const Field<T> (&fields)[N]) {
  // The last key is joined with "or": the aperture's keys give "fnumber, blades, roundness or
  // rotation".
  std::string list;
  for (size_t i = 0; i < N; ++i) {
    list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(fields[i].key);
  }
  return list;
}

// Reads every key of `table` (named `what` in messages) by `fields`: unknown
// keys and missing required ones are problems.
template <typename T, size_t N>
bool ReadFields(const toml::table& table, const char* what, const Field<T> (&fields)[N],
                T* target, Problem* problem) {
  // Missing keys are looked for first, so they are reported ahead of unknown keys or bad values in
  // the same table.
  for (const Field<T>& field : fields) {
    if (field.required && !table.contains(field.key)) {
      *problem = {LineOf(table), Printf("%s has no %s", what, field.key)};
      return false;
    }
  }
  // The order here is the table's own, not that of `fields`, so no reader may rely on another key
  // having been read before it. An optional key that is absent leaves the target's member as it
  // was, which is how defaults work.
  for (const auto& [key, node] : table) {
    const std::string_view name = key.str();
    const Field<T>* field = std::find_if(std::begin(fields), std::end(fields),
                                         [name](const Field<T>& f) { return name == f.key; });
    if (field == std::end(fields)) {
      *problem = {LineOf(node), "unknown key \"" + std::string(name) + "\" in " + what +
                                    " (" + KeyList(fields) + ")"};
      return false;
    }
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
  // With other types refused here, the fallback of value_or below is never what gets stored.
  if (!node.is_boolean()) {
    *problem = {LineOf(node), "stop must be true or false"};
    return false;
  }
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
  // The exact type is asked for, so 6.0 is refused although it is a whole number. 0 and 5 pass, 4
  // and 17 do not.
  const std::optional<int64_t> blades = node.value_exact<int64_t>();
  if (!node.is_integer() || !blades || (*blades != 0 && (*blades < 5 || *blades > 16))) {
    *problem = {LineOf(node), "blades must be 0 (round) or a whole number from 5 to 16"};
    return false;
  }
  lens->blades = static_cast<int>(*blades);
  return true;
}

// Absent optional keys keep the zeros that ParseLensFile starts with: a round stop, no roundness
// and no rotation.
constexpr Field<Lens> kApertureFields[] = {
    {"fnumber", true, {0.5, 128.0, true}, &Lens::fnumber, nullptr},
    {"blades", false, {}, nullptr, ReadBlades},
    {"roundness", false, {0.0, 1.0, true}, &Lens::roundness, nullptr},
    {"rotation", false, {-360.0, 360.0, true}, &Lens::rotation, nullptr},
};

bool ReadCoatingKind(const toml::node& node, LensCoating* coating, Problem* problem) {
  const std::optional<std::string_view> kind = node.value<std::string_view>();
  if (node.is_string() && kind && (*kind == "none" || *kind == "quarter-wave")) {
    coating->kind = *kind == "none" ? CoatingKind::None : CoatingKind::QuarterWave;
    return true;
  }
  *problem = {LineOf(node), "kind must be \"none\" or \"quarter-wave\""};
  return false;
}

// Absent `ior` and `wavelength` keep the defaults of LensCoating. Without a [coating] table the
// kind stays None, but a table that is present must name its kind.
constexpr Field<LensCoating> kCoatingFields[] = {
    {"kind", true, {}, nullptr, ReadCoatingKind},
    {"ior", false, {1.0, 3.0, true}, &LensCoating::ior, nullptr},
    {"wavelength", false, {300.0, 1000.0, true}, &LensCoating::wavelength, nullptr},
};

template <typename T, size_t N>
bool ReadTable(const toml::node& node, const char* what, const Field<T> (&fields)[N], T* target,
               Problem* problem) {
  // Needed because any TOML value can stand under the key, such as a plain number in an array
  // called surface.
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    *problem = {LineOf(node), std::string(what) + " must be a table"};
    return false;
  }
  return ReadFields(*table, what, fields, target, problem);
}

bool ReadName(const toml::node& node, Lens* lens, Problem* problem) {
  const std::optional<std::string_view> name = node.value<std::string_view>();
  // The limit counts bytes, not characters, and leaves room for the terminating zero: 63 bytes fit
  // in the 64 of `name`. A name in a multi-byte script therefore reaches it with fewer characters.
  if (!node.is_string() || !name || name->empty() || name->size() >= sizeof lens->name) {
    *problem = {LineOf(node), Printf("name must be a string of 1 to %zu bytes",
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
    // Tested before the slot is taken, so a 33rd surface is refused rather than written past the
    // array.
    if (lens->count == kMaxLensSurfaces) {
      *problem = {LineOf(entry), Printf("more than %d surfaces", kMaxLensSurfaces)};
      return false;
    }
    LensSurface& surface = lens->surfaces[lens->count];
    // Sets the defaults for the optional keys (no dispersion, not the stop) and keeps the line,
    // which the later checks need once the TOML nodes are out of reach.
    surface = {0.0, 0.0, 1.0, 0.0, 0.0, false, LineOf(entry)};
    if (!ReadTable(entry, "[[surface]]", kSurfaceFields, &surface, problem)) {
      return false;
    }
    // Counted only after it has been read completely; until then `count` is the index of the slot
    // being filled.
    ++lens->count;
  }
  return true;
}

// [aperture] has no struct of its own: its keys go straight into the Lens.
bool ReadAperture(const toml::node& node, Lens* lens, Problem* problem) {
  return ReadTable(node, "[aperture]", kApertureFields, lens, problem);
}

bool ReadCoating(const toml::node& node, Lens* lens, Problem* problem) {
  return ReadTable(node, "[coating]", kCoatingFields, &lens->coating, problem);
}

// The top level uses the same mechanism as the nested tables, with readers that descend into them.
// A new top-level key needs an entry here, or files that use it are refused as having an unknown
// key.
constexpr Field<Lens> kLensFields[] = {
    {"name", true, {}, nullptr, ReadName},
    {"surface", true, {}, nullptr, ReadSurfaces},
    {"aperture", true, {}, nullptr, ReadAperture},
    {"coating", false, {}, nullptr, ReadCoating},
    {"exposure", false, {0.0, 1e6, false}, &Lens::exposure, nullptr},
};

// The sag of a sphere of radius R (0 = flat) at height h: how far the surface
// there lies behind its vertex. Beyond the sphere's reach, its rim.
double Sag(double radius, double height) {
  if (radius == 0.0) {
    return 0.0;
  }
  // Keeps the square root's argument from going negative. CheckGap can ask for a height beyond
  // this sphere, since it uses the larger of two diameters.
  const double h = std::min(height, std::fabs(radius));
  // The root takes the sign of the radius, so the sag does too: at height 30 a radius of 50 gives
  // 50 - 40 = 10, and -50 gives -50 + 40 = -10.
  return radius - std::copysign(std::sqrt(radius * radius - h * h), radius);
}

// The checks that the lens can be built and focuses, in order: each fills a
// problem (the line of the surface at fault) and returns false.
bool CheckSurfaceCount(const Lens& lens, Problem* problem) {
  if (lens.count >= kMinLensSurfaces) {
    return true;
  }
  *problem = {lens.count == 0 ? 1 : lens.surfaces[0].line,
              Printf("%d surface%s: a lens has %d to %d", lens.count, lens.count == 1 ? "" : "s",
                     kMinLensSurfaces, kMaxLensSurfaces)};
  return false;
}

// Needs at least one surface, because the message for a missing stop takes the first surface's
// line.
bool CheckStop(const Lens& lens, Problem* problem) {
  const int stop = StopIndex(lens);
  if (stop < 0) {
    *problem = {lens.surfaces[0].line, "the lens has no stop: mark one flat surface stop = true"};
    return false;
  }
  // StopIndex returns the first stop, so only the surfaces behind it can hold a second.
  for (int i = stop + 1; i < lens.count; ++i) {
    if (lens.surfaces[i].stop) {
      *problem = {lens.surfaces[i].line,
                  Printf("surface %d is a second stop (surface %d is the stop)", i + 1, stop + 1)};
      return false;
    }
  }
  if (lens.surfaces[stop].radius != 0.0) {
    *problem = {lens.surfaces[stop].line,
                Printf("surface %d is the stop but not flat (radius %g mm; a stop has radius 0)",
                       stop + 1, lens.surfaces[stop].radius)};
    return false;
  }
  return true;
}

// Reports the first fault found. A radius of exactly half the diameter, a hemisphere, passes. The
// last surface may have a negative thickness because nothing follows it.
bool CheckSurface(const Lens& lens, int i, Problem* problem) {
  const LensSurface& s = lens.surfaces[i];
  if (s.ior < 1.0) {
    *problem = {s.line, Printf("surface %d: ior %g is below 1 (air is 1, glass above)", i + 1,
                               s.ior)};
  } else if (s.radius != 0.0 && std::fabs(s.radius) < s.diameter / 2.0) {
    *problem = {s.line, Printf("surface %d: radius %g mm is too small for its diameter %g mm "
                               "(a sphere is at most twice its radius across)",
                               i + 1, s.radius, s.diameter)};
  } else if (i + 1 < lens.count && s.thickness < 0.0) {
    *problem = {s.line, Printf("surface %d: thickness %g mm is negative (the next surface "
                               "would lie in front of it)",
                               i + 1, s.thickness)};
  } else {
    return true;
  }
  return false;
}

// Needs a surface after `i`. The gap at the rim is the axial thickness, less this surface's sag,
// plus the next one's. With thickness 2, radius 50, a flat next surface and a larger diameter of
// 60, the edge is 2 - 10 + 0 = -8, so the two overlap; an edge of 0, where they just touch,
// passes.
bool CheckGap(const Lens& lens, int i, Problem* problem) {
  const LensSurface& s = lens.surfaces[i];
  const LensSurface& next = lens.surfaces[i + 1];
  const double height = std::max(s.diameter, next.diameter) / 2.0;
  const double edge = s.thickness - Sag(s.radius, height) + Sag(next.radius, height);
  if (edge >= 0.0) {
    return true;
  }
  *problem = {s.line, Printf("surface %d overlaps surface %d: at %g mm from the axis they "
                             "cross (edge thickness %.3g mm)",
                             i + 1, i + 2, height, edge)};
  return false;
}

bool CheckSurfaces(const Lens& lens, Problem* problem) {
  for (int i = 0; i < lens.count; ++i) {
    // The gap after a surface is measured before the next surface has had its own check, so
    // CheckGap cannot assume that one's radius fits its diameter.
    if (!CheckSurface(lens, i, problem) || (i + 1 < lens.count && !CheckGap(lens, i, problem))) {
      return false;
    }
  }
  return true;
}

// The lens must focus at the d line and in every colour channel (the ghosts
// are built at the channels' wavelengths).
bool CheckFocus(const Lens& lens, Problem* problem) {
  const double wavelengths[] = {kDLineNm, kChannelWavelengthNm[0], kChannelWavelengthNm[1],
                                kChannelWavelengthNm[2]};
  // Dispersion changes the indices with wavelength, so a lens that focuses at one of them may fail
  // at another.
  for (const double wavelength : wavelengths) {
    const LensFocus focus = FocusOf(lens, wavelength);
    if (focus.focuses) {
      continue;
    }
    // No single surface is at fault, so the message points to the first.
    const int line = lens.surfaces[0].line;
    // FocusOf returns a focal length of 0 when the lens does not converge, which leads here. A
    // positive one means that the back focal distance was the reason.
    if (!(focus.efl > 0.0)) {
      *problem = {line, Printf("the lens does not focus: it spreads parallel light (its focal "
                               "length at %g nm is not positive)",
                               wavelength)};
    } else {
      *problem = {line, Printf("the lens does not focus behind its last surface (back focal "
                               "distance %g mm at %g nm)",
                               focus.bfd, wavelength)};
    }
    return false;
  }
  return true;
}

// The order matters: CheckStop reads the first surface, so the count comes before it, and
// CheckFocus comes last so that its matrices are built only from surfaces that passed the
// geometric checks.
constexpr bool (*kLensChecks[])(const Lens&, Problem*) = {CheckSurfaceCount, CheckStop,
                                                           CheckSurfaces, CheckFocus};

bool ReadLens(const toml::table& root, Lens* lens, Problem* problem) {
  // The checks need the whole lens, so they wait until every table has been read.
  if (!ReadFields(root, "the file", kLensFields, lens, problem)) {
    return false;
  }
  for (const auto& check : kLensChecks) {
    if (!check(*lens, problem)) {
      return false;
    }
  }
  return true;
}

void WriteMessage(const char* fileName, const Problem& problem, char* message,
                  size_t messageSize) {
  // A caller that wants no text can pass size 0. Otherwise snprintf cuts a long message to fit and
  // still terminates it.
  if (messageSize > 0) {
    std::snprintf(message, messageSize, "%s:%d: %s", fileName, problem.line,
                  problem.what.c_str());
  }
}

}  // namespace

bool ParseLensFile(const char* text, size_t size, const char* fileName, Lens* lens,
                   char* message, size_t messageSize) {
  Problem problem;
  if (size > static_cast<size_t>(kMaxLensFileBytes)) {
    WriteMessage(fileName, {0, Printf("over %ld KiB, not read", kMaxLensFileBytes / 1024)},
                 message, messageSize);
    return false;
  }
  try {
    // Done before parsing, so that names and keys quoted in messages come from the filtered text.
    const std::string safe = WithoutConfusingCharacters(std::string(text, size));
    const toml::table root = toml::parse(safe, std::string_view(fileName));
    // Reading goes into a local lens, so a failure halfway leaves the caller's untouched. The
    // braces zero it, which ReadSurfaces relies on for `count`; exposure is optional and must not
    // default to 0, hence the next line.
    Lens read{};
    read.exposure = 1.0;
    if (ReadLens(root, &read, &problem)) {
      *lens = read;
      return true;
    }
  } catch (const toml::parse_error& failure) {
    // Syntax errors arrive as exceptions and are turned into the same kind of problem as the
    // others, so both end in one message below.
    problem = {static_cast<int>(failure.source().begin.line), std::string(failure.description())};
  }
  WriteMessage(fileName, problem, message, messageSize);
  return false;
}

bool ReadLensFile(const char* path, Lens* lens, char* message, size_t messageSize) {
  std::error_code failure;
  // The size is asked for first, so that a huge file is refused without being loaded. The overload
  // with an error code reports a missing file through `failure` instead of throwing.
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) {
    WriteMessage(path, {0, "cannot be read (" + failure.message() + ")"}, message, messageSize);
    return false;
  }
  if (size > static_cast<std::uintmax_t>(kMaxLensFileBytes)) {
    WriteMessage(path, {0, Printf("over %ld KiB, not read", kMaxLensFileBytes / 1024)}, message,
                 messageSize);
    return false;
  }
  // Binary mode keeps the bytes as they are on disk, so the size limit means the same for the file
  // and for its content.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  const std::string content = text.str();
  // The size is tested again because the file may have grown since it was measured. An empty file
  // sets the failure flag on `text`, not on `file`, so it goes on to the parser and is refused
  // there for its missing name.
  if (!file || content.size() > static_cast<size_t>(kMaxLensFileBytes)) {
    WriteMessage(path, {0, "cannot be read"}, message, messageSize);
    return false;
  }
  return ParseLensFile(content.data(), content.size(), path, lens, message, messageSize);
}
