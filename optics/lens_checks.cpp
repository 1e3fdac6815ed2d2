/*
 * Decides whether a lens that a reader has filled in can be used, or names the first fault with
 * its line, and supplies the text helpers the readers parse with. A reader starts from
 * DefaultLens, fills in the surfaces and calls CheckLens, which runs a table of checks in a fixed
 * order. StartAtFullAperture comes after that, as it needs a lens that passed. The line and word
 * splitters return views into the caller's text, which must outlive them.
 */
#include "optics/lens_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "optics/paraxial.h"
#include "optics/text_decoding.h"

namespace {

using Problem = LensProblem;

// The sag of a sphere of radius R (0 = flat) at height h: how far the surface
// there lies behind its vertex. Beyond the sphere's reach, its rim.
double Sag(double radius, double height) {
  if (radius == 0.0) {
    return 0.0;
  }
  // The clamp keeps the root real when the height exceeds the radius. With radius 50 and height 30
  // the root is 40 and the sag 10; with radius -50, copysign gives -50 + 40 = -10, a rim in front
  // of the vertex.
  const double h = std::min(height, std::fabs(radius));
  return radius - std::copysign(std::sqrt(radius * radius - h * h), radius);
}

bool CheckSurfaceCount(const Lens& lens, const char*, Problem* problem) {
  if (lens.count >= kMinLensSurfaces) {
    return true;
  }
  *problem = {lens.count == 0 ? 1 : lens.surfaces[0].line,
              LensPrintf("%d surface%s: a lens has %d to %d", lens.count,
                         lens.count == 1 ? "" : "s", kMinLensSurfaces, kMaxLensSurfaces)};
  return false;
}

bool CheckStop(const Lens& lens, const char* stopHint, Problem* problem) {
  const int stop = StopIndex(lens);
  if (stop < 0) {
    *problem = {lens.surfaces[0].line, std::string("the lens has no stop: ") + stopHint};
    return false;
  }
  // The scan starts behind the stop already found, so a hit is a second one, and the message
  // points at that later line.
  for (int i = stop + 1; i < lens.count; ++i) {
    if (lens.surfaces[i].stop) {
      *problem = {lens.surfaces[i].line, LensPrintf("surface %d is a second stop (surface %d "
                                                    "is the stop)",
                                                    i + 1, stop + 1)};
      return false;
    }
  }
  if (lens.surfaces[stop].radius != 0.0) {
    *problem = {lens.surfaces[stop].line,
                LensPrintf("surface %d is the stop but not flat (radius %g mm; a stop has "
                           "radius 0)",
                           stop + 1, lens.surfaces[stop].radius)};
    return false;
  }
  return true;
}

// Tests one surface by itself. A radius of 10 mm allows a diameter of 20 (a half sphere) but not
// 21, as 10 < 10.5. The last surface's thickness is left out because no surface follows it.
bool CheckSurface(const Lens& lens, int i, Problem* problem) {
  const LensSurface& s = lens.surfaces[i];
  if (s.ior < 1.0) {
    *problem = {s.line, LensPrintf("surface %d: ior %g is below 1 (air is 1, glass above)",
                                   i + 1, s.ior)};
  } else if (s.radius != 0.0 && std::fabs(s.radius) < s.diameter / 2.0) {
    *problem = {s.line, LensPrintf("surface %d: radius %g mm is too small for its diameter "
                                   "%g mm (a sphere is at most twice its radius across)",
                                   i + 1, s.radius, s.diameter)};
  } else if (i + 1 < lens.count && s.thickness < 0.0) {
    *problem = {s.line, LensPrintf("surface %d: thickness %g mm is negative (the next "
                                   "surface would lie in front of it)",
                                   i + 1, s.thickness)};
  } else {
    return true;
  }
  return false;
}

bool CheckGap(const Lens& lens, int i, Problem* problem) {
  const LensSurface& s = lens.surfaces[i];
  const LensSurface& next = lens.surfaces[i + 1];
  // Both sags are taken at the larger of the two rims. A 2 mm gap between a surface of radius 50
  // and a flat one, at diameter 60, leaves 2 - 10 + 0 = -8 mm at the edge: an overlap. An edge of
  // exactly 0, rims touching, passes.
  const double height = std::max(s.diameter, next.diameter) / 2.0;
  const double edge = s.thickness - Sag(s.radius, height) + Sag(next.radius, height);
  if (edge >= 0.0) {
    return true;
  }
  *problem = {s.line, LensPrintf("surface %d overlaps surface %d: at %g mm from the axis they "
                                 "cross (edge thickness %.3g mm)",
                                 i + 1, i + 2, height, edge)};
  return false;
}

bool CheckSurfaces(const Lens& lens, const char*, Problem* problem) {
  for (int i = 0; i < lens.count; ++i) {
    // Surface i + 1 has not been tested when the gap before it is, so CheckGap can meet a radius
    // shorter than its height and relies on Sag's clamp.
    if (!CheckSurface(lens, i, problem) || (i + 1 < lens.count && !CheckGap(lens, i, problem))) {
      return false;
    }
  }
  return true;
}

// The image plane lies in air: the index after the last surface is 1.
bool CheckImageInAir(const Lens& lens, const char*, Problem* problem) {
  const LensSurface& last = lens.surfaces[lens.count - 1];
  if (last.ior == 1.0) {
    return true;
  }
  *problem = {last.line, LensPrintf("surface %d: the index after the last surface is %g, but "
                                    "the image is in air: it must be 1",
                                    lens.count, last.ior)};
  return false;
}

// The lens must focus at the d line and in every colour channel (the ghosts
// are built at the channels' wavelengths).
bool CheckFocus(const Lens& lens, const char*, Problem* problem) {
  const double wavelengths[] = {kDLineNm, kChannelWavelengthNm[0], kChannelWavelengthNm[1],
                                kChannelWavelengthNm[2]};
  for (const double wavelength : wavelengths) {
    const LensFocus focus = FocusOf(lens, wavelength);
    if (focus.focuses) {
      continue;
    }
    const int line = lens.surfaces[0].line;
    // Written as a negation so that a focal length that is not a number lands here too, not in the
    // back focal distance message.
    if (!(focus.efl > 0.0)) {
      *problem = {line, LensPrintf("the lens does not focus: it spreads parallel light (its "
                                   "focal length at %g nm is not positive)",
                                   wavelength)};
    } else {
      *problem = {line, LensPrintf("the lens does not focus behind its last surface (back "
                                   "focal distance %g mm at %g nm)",
                                   focus.bfd, wavelength)};
    }
    return false;
  }
  return true;
}

// The order matters: the later checks read surfaces[0] and surfaces[count - 1], which need the
// count check to have passed, and the focus is computed last, on surfaces already found sound in
// shape and index.
constexpr bool (*kLensChecks[])(const Lens&, const char*, Problem*) = {
    CheckSurfaceCount, CheckStop, CheckSurfaces, CheckImageInAir, CheckFocus};

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// `text` as a safe name: well-formed UTF-8 kept, control characters and
// anything else a '?'; at most `limit` bytes, whole characters. (Printed as
// TOML, every character past ASCII is escaped: none reaches the parser raw.)
std::string SafeName(std::string_view text, size_t limit) {
  std::string name;
  for (size_t at = 0; at < text.size();) {
    const size_t from = at;
    const uint32_t code = NextCodePoint(text, &at);
    const bool shown = code != kBadCodePoint && code >= 0x20 && code != 0x7F;
    const std::string character = shown ? std::string(text.substr(from, at - from)) : "?";
    // Stops at the first character that does not fit instead of skipping it, so the result is an
    // unbroken start of the text. With limit 4, "abc" and a two-byte letter give "abc", since 3 +
    // 2 > 4.
    if (name.size() + character.size() > limit) {
      break;
    }
    name += character;
  }
  return name;
}

Lens DefaultLens() {
  // The braces zero every field except the coating's, which take their own defaults. Exposure is a
  // factor on the gain, so it cannot stay 0.
  Lens lens{};
  lens.exposure = 1.0;
  return lens;
}

bool CheckLens(const Lens& lens, const char* stopHint, LensProblem* problem) {
  for (const auto& check : kLensChecks) {
    if (!check(lens, stopHint, problem)) {
      return false;
    }
  }
  return true;
}

void StartAtFullAperture(Lens* lens) {
  // The same limits as the TOML fnumber field, so a lens starts within one range whichever way it
  // was read.
  lens->fnumber = std::clamp(FullApertureFNumber(*lens), 0.5, 128.0);
}

void NameLens(std::string_view name, const char* path, Lens* lens) {
  std::string_view chosen = Trimmed(name);
  if (chosen.empty()) {
    chosen = path;
    const size_t slash = chosen.find_last_of('/');
    chosen = chosen.substr(slash == std::string_view::npos ? 0 : slash + 1);
    // Without a dot find_last_of returns npos, the largest size, and min keeps the whole name.
    // "a.b.dat" becomes "a.b"; ".dat" becomes empty and falls through to "lens" below.
    chosen = chosen.substr(0, std::min(chosen.size(), chosen.find_last_of('.')));
  }
  // One byte is kept back for the terminating NUL, so the copy below cannot run past Lens::name.
  std::string safe = SafeName(chosen, sizeof lens->name - 1);
  if (safe.empty()) {
    safe = "lens";
  }
  std::memcpy(lens->name, safe.data(), safe.size());
  lens->name[safe.size()] = '\0';
}

void WriteLensMessage(const char* fileName, const LensProblem& problem, char* message,
                      size_t messageSize) {
  if (messageSize > 0) {
    std::snprintf(message, messageSize, "%s:%d: %s", fileName, problem.line,
                  problem.what.c_str());
  }
}

std::string LensPrintf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut, and vsnprintf still ends it with a NUL, so the conversion to a string is
  // bounded.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string QuotedWord(std::string_view word) {
  std::string shown;
  for (size_t i = 0; i < word.size() && i < 24; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  return "\"" + shown + (word.size() > 24 ? "...\"" : "\"");
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      // Steps over the "\n" of a "\r\n" pair, which would otherwise count as an empty line and
      // shift every later line number.
      i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 1 : 0;
      start = i + 1;
    }
  }
  // Text that ends in a line end gets no extra empty line; a last line without one is still kept.
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

std::vector<std::string_view> LineWords(std::string_view line) {
  std::vector<std::string_view> words;
  constexpr std::string_view kBlanks = " \t\f\v";
  for (size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos;) {
    // When the word reaches the end of the line the search gives npos, and min turns that into the
    // line's size.
    const size_t end = std::min(line.size(), line.find_first_of(kBlanks, at));
    words.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(kBlanks, end);
  }
  return words;
}

bool ParseDecimal(std::string_view word, double* value) {
  std::string_view digits = word;
  if (!digits.empty() && digits[0] == '+') {
    digits.remove_prefix(1);
  }
  const std::string_view kAllowed = "+-0123456789.eE";
  // from_chars would accept "inf" and "nan", so the letters are filtered out first. It takes no
  // leading '+' either: one was removed above, and a second is refused here.
  if (digits.empty() || digits.find_first_not_of(kAllowed) != std::string_view::npos ||
      (digits[0] == '+')) {
    return false;
  }
  double number = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number,
                                            std::chars_format::general);
  // The end test refuses a number with something left over: "1.5.2" stops after 1.5. *value is
  // written only once every test has passed.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(number)) {
    return false;
  }
  *value = number;
  return true;
}
