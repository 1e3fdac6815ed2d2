/*
 * Turns flare text into a FlareChain and an optional FlareIris, and writes both back as text.
 * ReadFlareFile checks the size, loads the bytes and passes them to ParseFlareText, which parses
 * the TOML and lets ReadChain walk it down to single fields. The readers report failure by
 * returning false with a Problem, a line and a reason, and the first one ends the parse. Results
 * are built in locals and copied out at the end, so a failure leaves the caller's chain and iris
 * alone. FormatFlareChain writes the keys the readers accept, so the two sides must change
 * together.
 */
#include "flare/flare_file.h"

#include <toml++/toml.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "optics/toml_fields.h"
#include "optics/toml_text.h"
#include "state/file_messages.h"

namespace {

using Range = TomlRange;
using Problem = TomlProblem;

// The third value tells whether the lower bound itself is allowed: a position may be -10, but a
// scale must be above 0.
constexpr Range kPositionRange = {-10.0, 10.0, true};
constexpr Range kColourRange = {0.0, 1.0, true};
constexpr Range kScaleRange = {0.0, 64.0, false};

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// A number (integer or float) within range, into *value; else a problem.
bool ReadNumber(const toml::node& node, const char* field, const Range& range, float* value,
                Problem* problem) {
  double number = 0.0;
  if (!ReadTomlNumber(node, field, range, &number, problem)) {
    return false;
  }
  *value = static_cast<float>(number);
  return true;
}

bool ReadTexture(const toml::node& node, FlareElement* element, Problem* problem) {
  const std::optional<std::string_view> name = node.value<std::string_view>();
  if (!node.is_string() || !name) {
    *problem = {LineOf(node), "texture must be a string"};
    return false;
  }
  // A string_view need not end in a null character, so a std::string copy supplies the C string
  // for the lookup.
  if (!FlareTextureFromName(std::string(*name).c_str(), &element->texture)) {
    *problem = {LineOf(node), "unknown texture \"" + std::string(*name) +
                                  "\" (" + FlareTextureNameList() + ")"};
    return false;
  }
  return true;
}

bool ReadColour(const toml::node& node, FlareElement* element, Problem* problem) {
  const toml::array* values = node.as_array();
  if (values == nullptr || (values->size() != 3 && values->size() != 4)) {
    *problem = {LineOf(node), "colour must be an array of 3 or 4 numbers"};
    return false;
  }
  // The array's order is the channels' order. With three numbers the loop stops before alpha,
  // which keeps the 1.0 that ReadElement put there: [1.0, 0.5, 0.2] is an undimmed orange.
  float* channels[] = {&element->red, &element->green, &element->blue, &element->alpha};
  for (size_t i = 0; i < values->size(); ++i) {
    if (!ReadNumber((*values)[i], "colour", kColourRange, channels[i], problem)) {
      return false;
    }
  }
  return true;
}

bool ReadTurned(const toml::node& node, FlareElement* element, Problem* problem) {
  const std::optional<bool> turned = node.value<bool>();
  // value<bool>() also accepts mild conversions, so the type test is what turns away an integer
  // such as turned = 1.
  if (!node.is_boolean() || !turned) {
    *problem = {LineOf(node), "turned must be true or false"};
    return false;
  }
  element->turned = *turned ? 1 : 0;
  return true;
}

// `unknown field "FIELD"` and `in` (" in [aperture]"), then "; did you mean
// NEAREST?", or the fields `known` lists ("(a, b or c)") when none is near.
template <size_t N>
std::string UnknownField(std::string_view field, const char* in, const char* const (&known)[N]) {
  const std::string start = "unknown field \"" + std::string(field) + "\"" + in;
  const char* nearest = NearestKey(field, known, N);
  if (nearest != nullptr) {
    return start + "; did you mean " + nearest + "?";
  }
  std::string list;
  for (size_t i = 0; i < N; ++i) {
    list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(known[i]);
  }
  return start + " (" + list + ")";
}

constexpr const char* kElementFields[] = {"texture", "position", "colour", "scale", "turned"};

// The first key of `table` that is not one of `known`, as a problem; true
// when there is none. Looked for before anything is missed, so that a
// misspelt field is named as such.
template <size_t N>
bool NoUnknownField(const toml::table& table, const char* in, const char* const (&known)[N],
                    Problem* problem) {
  for (const auto& [key, node] : table) {
    const std::string_view field = key.str();
    bool isKnown = false;
    for (const char* name : known) {
      isKnown = isKnown || field == name;
    }
    if (!isKnown) {
      *problem = {LineOf(node), UnknownField(field, in, known)};
      return false;
    }
  }
  return true;
}

// The defaults go in first, so a field the table leaves out keeps them: at the light, white, alpha
// 1, scale 1, not turned. HardGlow is only a filler, since an element without a texture is
// refused. On failure the element may be half filled, which does no harm because ReadChain has not
// counted it yet.
bool ReadElement(const toml::table& table, FlareElement* element, Problem* problem) {
  *element = {FlareTexture::HardGlow, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0};
  if (!NoUnknownField(table, " in [[element]]", kElementFields, problem)) {
    return false;
  }
  if (!table.contains("texture")) {
    *problem = {LineOf(table), "element without a texture"};
    return false;
  }
  for (const auto& [key, node] : table) {
    const std::string_view field = key.str();
    // Stays false if no branch below matches. NoUnknownField has already refused such keys, so a
    // name added to kElementFields also needs a branch here; without one the element would fail
    // with no reason filled in.
    bool read = false;
    if (field == "texture") {
      read = ReadTexture(node, element, problem);
    } else if (field == "position") {
      read = ReadNumber(node, "position", kPositionRange, &element->position, problem);
    } else if (field == "colour") {
      read = ReadColour(node, element, problem);
    } else if (field == "scale") {
      read = ReadNumber(node, "scale", kScaleRange, &element->scale, problem);
    } else if (field == "turned") {
      read = ReadTurned(node, element, problem);
    }
    if (!read) {
      return false;
    }
  }
  return true;
}

constexpr Range kRoundnessRange = {0.0, 1.0, true};
constexpr Range kRotationRange = {-360.0, 360.0, true};
constexpr Range kOpeningRange = {0.0, 1.0, false};
constexpr Range kIrisFNumberRange = {0.5, 128.0, true};
constexpr Range kFocalLengthRange = {1.0, 10000.0, true};

// 0 or 5 to 16, written as an integer or as a whole-number float ("6.0").
bool ReadBlades(const toml::node& node, ApertureShape* shape, Problem* problem) {
  const std::optional<double> number = node.value<double>();
  // The finite test is needed because infinity equals its own floor and would pass as whole.
  const bool whole = number && std::isfinite(*number) && *number == std::floor(*number);
  // -1 marks anything that is not a whole number and falls to the negative test below. So 6 and
  // 6.0 both give 6, 6.5 becomes -1 and is refused, and 3 is refused as lying between round and
  // the smallest polygon.
  const double blades = whole ? *number : -1.0;
  if (!(node.is_integer() || node.is_floating_point()) || blades < 0.0 ||
      (blades != 0.0 && (blades < kMinApertureBlades || blades > kMaxApertureBlades))) {
    *problem = {LineOf(node), "blades must be 0 (round) or a whole number from 5 to 16"};
    return false;
  }
  // Converted only after the range test, since a double too large for an int has no defined
  // conversion.
  shape->blades = static_cast<int>(blades);
  return true;
}

constexpr const char* kIrisFields[] = {"blades",  "roundness", "rotation",
                                       "opening", "fnumber",   "focal_length"};

bool ReadIris(const toml::node& node, FlareIris* iris, Problem* problem) {
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    *problem = {LineOf(node), "aperture must be a table, [aperture]"};
    return false;
  }
  // Starts from FlareIris's own defaults, which the fields missing from the table keep.
  FlareIris read;
  for (const auto& [key, value] : *table) {
    const std::string_view field = key.str();
    // An unknown field leaves this false with its problem set in the last branch. One pass is
    // enough here, unlike in ReadElement, because no field of the iris is required.
    bool ok = false;
    if (field == "blades") {
      ok = ReadBlades(value, &read.shape, problem);
    } else if (field == "roundness") {
      ok = ReadTomlNumber(value, "roundness", kRoundnessRange, &read.shape.roundness, problem);
    } else if (field == "rotation") {
      ok = ReadTomlNumber(value, "rotation", kRotationRange, &read.shape.rotation, problem);
    } else if (field == "opening") {
      ok = ReadTomlNumber(value, "opening", kOpeningRange, &read.opening, problem);
    } else if (field == "fnumber") {
      ok = ReadTomlNumber(value, "fnumber", kIrisFNumberRange, &read.fNumber, problem);
    } else if (field == "focal_length") {
      ok = ReadTomlNumber(value, "focal_length", kFocalLengthRange, &read.focalLengthMm, problem);
    } else {
      *problem = {LineOf(value), UnknownField(field, " in [aperture]", kIrisFields)};
    }
    if (!ok) {
      return false;
    }
  }
  *iris = read;
  return true;
}

bool ReadChain(const toml::table& root, FlareChain* chain, FlareIris* iris, Problem* problem) {
  // Read and checked even when the caller passes no iris, so a bad [aperture] fails the file
  // either way. A file without the table hands back the defaults, not the caller's earlier iris.
  FlareIris readIris;
  // The top-level keys and the aperture are checked before the elements, so a misspelt [[element]]
  // is named as an unknown key instead of being reported as missing.
  for (const auto& [key, node] : root) {
    if (key.str() == "aperture") {
      if (!ReadIris(node, &readIris, problem)) {
        return false;
      }
    } else if (key.str() != "element") {
      *problem = {LineOf(node), "unknown key \"" + std::string(key.str()) +
                                    "\" (the file holds [[element]] tables and an [aperture])"};
      return false;
    }
  }
  const toml::array* elements = root["element"].as_array();
  if (elements == nullptr || elements->empty()) {
    *problem = {1, "no [[element]] tables"};
    return false;
  }
  FlareChain read;
  for (const toml::node& node : *elements) {
    const toml::table* table = node.as_table();
    if (table == nullptr) {
      *problem = {LineOf(node), "element must be a table"};
      return false;
    }
    // Tested before the slot is used, because count is also the index of the next free element.
    // Exactly kMaxFlareElements are accepted; the next one is refused before anything is written
    // past the array.
    if (read.count == kMaxFlareElements) {
      *problem = {LineOf(node), "more than " + std::to_string(kMaxFlareElements) + " elements"};
      return false;
    }
    if (!ReadElement(*table, &read.elements[read.count], problem)) {
      return false;
    }
    ++read.count;
  }
  *chain = read;
  if (iris != nullptr) {
    *iris = readIris;
  }
  return true;
}

std::string Message(const std::string& name, const Problem& problem) {
  return name + ":" + std::to_string(problem.line) + ": " + problem.what;
}

// The shortest text that reads back (through a double) to the same float.
std::string Number(float value) {
  char text[32];
  // Nine significant digits are enough to tell any two floats apart, so the last round always
  // succeeds. For 0.1f one digit already does: "0.1" reads back to the same float, where nine
  // would print 0.100000001.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (static_cast<float>(std::strtod(text, nullptr)) == value) {
      break;
    }
  }
  std::string number = text;
  // An exponent already makes the text a TOML float, so only plain digits get the suffix: 1
  // becomes "1.0", while 10 comes out of the first round as "1e+01" and stays so.
  if (number.find_first_of(".e") == std::string::npos) {
    number += ".0";  // a float in TOML, as the format's example
  }
  return number;
}

}  // namespace

bool ParseFlareText(const std::string& text, const std::string& name, FlareChain* chain,
                    std::string* error, FlareIris* iris) {
  Problem problem;
  // toml++ reports bad syntax by throwing, while ReadChain reports bad content through problem.
  // Both end in the one message below, so callers see a single format.
  try {
    const toml::table root = toml::parse(WithoutConfusingCharacters(text), std::string_view(name));
    if (ReadChain(root, chain, iris, &problem)) {
      return true;
    }
  } catch (const toml::parse_error& failure) {
    problem = {static_cast<int>(failure.source().begin.line),
               std::string(failure.description())};
  }
  *error = Message(name, problem);
  return false;
}

bool ReadFlareFile(const std::string& path, FlareChain* chain, std::string* error,
                   FlareIris* iris) {
  std::error_code failure;
  // Asked before opening, so an oversized file is refused without loading it. The limit itself is
  // allowed; only a larger file is refused.
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) {
    *error = CannotOpenMessage(path, failure.value());
    return false;
  }
  if (size > static_cast<std::uintmax_t>(kMaxFlareFileBytes)) {
    *error = Message(path, {0, "over " + std::to_string(kMaxFlareFileBytes / 1024) +
                                   " KiB, not read"});
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    *error = CannotOpenMessage(path, errno);
    return false;
  }
  std::ostringstream text;
  // For an empty file this sets the fail bit on text, not on file, so the empty text goes on to
  // the parser and is refused there for having no elements.
  text << file.rdbuf();
  // The size is tested again on what was actually read, as the file can grow after file_size
  // looked at it.
  if (!file || text.str().size() > static_cast<size_t>(kMaxFlareFileBytes)) {
    *error = Message(path, {0, "cannot be read"});
    return false;
  }
  return ParseFlareText(text.str(), path, chain, error, iris);
}

namespace {

// The shortest text that reads back to the same double.
std::string Number(double value) {
  char text[32];
  // A double needs up to 17 digits. The argument's type picks the overload: 0.1f passed here as a
  // double would be written as 0.10000000149011612, so the elements' floats must reach the other
  // one.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) {
      break;
    }
  }
  std::string number = text;
  if (number.find_first_of(".e") == std::string::npos) {
    number += ".0";
  }
  return number;
}

std::string FormatIris(const FlareIris& iris) {
  std::string text = "\n[aperture]\nblades = " + std::to_string(iris.shape.blades) + "\n";
  text += "roundness = " + Number(iris.shape.roundness) + "\n";
  text += "rotation = " + Number(iris.shape.rotation) + "\n";
  // Left out when wide open, because a missing opening is read back as 1. A value such as 0.5 is
  // written.
  if (iris.opening != 1.0) {
    text += "opening = " + Number(iris.opening) + "\n";
  }
  text += "fnumber = " + Number(iris.fNumber) + "\n";
  text += "focal_length = " + Number(iris.focalLengthMm) + "\n";
  return text;
}

}  // namespace

// The result is meant to go back through ParseFlareText with the same values. A chain with count 0
// gives text that the parser refuses, since it wants at least one element.
std::string FormatFlareChain(const FlareChain& chain, const FlareIris* iris) {
  // The ranges, defaults and file size in this guide are typed by hand, while the texture names
  // and the element limit come from the code. A change to a range constant such as kScaleRange has
  // to be repeated here.
  std::string text =
      "# A Glarescope flare: one [[element]] per sprite, drawn in this order.\n"
      "#   texture   " + std::string(FlareTextureNameList()) + "\n"
      "#   position  along the axis, -10 to 10: 0 at the light, 1 at the point of the\n"
      "#             line of sight at the light's distance; default 0\n"
      "#   colour    [red, green, blue] or [red, green, blue, alpha], each 0 to 1;\n"
      "#             default [1.0, 1.0, 1.0, 1.0]; alpha dims the sprite\n"
      "#   scale     the sprite's half-width in world units, above 0 up to 64; default 1\n"
      "#   turned    true: the sprite turned half a turn about its centre; default false\n"
      "# [aperture], optional: the iris that the aperture and starburst textures show,\n"
      "#   blades    0 (round) or 5 to 16; default 6\n"
      "#   roundness 0 (straight blades) to 1 (bowed out to the circle); default 0\n"
      "#   rotation  degrees anticlockwise, -360 to 360; default 0 (a corner up)\n"
      "#   opening   the opening's ratio to the full aperture (N_full / N), above 0\n"
      "#             up to 1; default 1, wide open\n"
      "#   fnumber   the f-number the starburst is made for, 0.5 to 128; default 8\n"
      "#   focal_length  the lens's focal length in mm, 1 to 10000; default 50: the\n"
      "#             starburst's spikes grow with fnumber / focal_length\n"
      "# At most " + std::to_string(kMaxFlareElements) + " elements; a file over 64 KiB is not read.\n";
  // Without an iris the table is omitted, and reading the text back gives the default iris.
  if (iris != nullptr) {
    text += FormatIris(*iris);
  }
  for (int i = 0; i < chain.count; ++i) {
    const FlareElement& e = chain.elements[i];
    text += "\n[[element]]\ntexture = \"" + std::string(FlareTextureName(e.texture)) + "\"\n";
    text += "position = " + Number(e.position) + "\n";
    text += "colour = [" + Number(e.red) + ", " + Number(e.green) + ", " + Number(e.blue) +
            ", " + Number(e.alpha) + "]\n";
    text += "scale = " + Number(e.scale) + "\n";
    // Only the true case is written, since ReadElement starts each element as not turned.
    if (e.turned != 0) {
      text += "turned = true\n";
    }
  }
  return text;
}
