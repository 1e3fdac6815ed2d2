/*
 * Writes a lens as TOML by appending one "key = value" line at a time to a string. Numbers go
 * through ExactDecimal, which loses no digit that matters, and the name through TomlString, which
 * leaves only ASCII. The name and exposure come before any table, because TOML gives a key to the
 * last header above it.
 */
#include "optics/lens_print.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "optics/text_decoding.h"

namespace {

// `text` as a TOML basic string, ASCII only: quotes and backslashes escaped,
// control characters and everything past ASCII as \uXXXX or \UXXXXXXXX (so
// that no character reaches the parser raw, see optics/toml_text.h).
std::string TomlString(std::string_view text) {
  std::string quoted = "\"";
  for (size_t at = 0; at < text.size();) {
    uint32_t code = NextCodePoint(text, &at);
    code = code == kBadCodePoint ? '?' : code;
    char escape[16];
    if (code == '"' || code == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(code);
    } else if (code >= 0x20 && code < 0x7F) {
      quoted += static_cast<char>(code);
    } else {
      std::snprintf(escape, sizeof escape, code < 0x10000 ? "\\u%04X" : "\\U%08X",
                    static_cast<unsigned>(code));
      quoted += escape;
    }
  }
  return quoted + "\"";
}

void Key(std::string* text, const char* key, const std::string& value) {
  *text += std::string(key) + " = " + value + "\n";
}

}  // namespace

std::string ExactDecimal(double value) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  // to_chars writes no terminating NUL; the end of the digits is result.ptr.
  std::string text(digits, result.ptr);
  // A whole number such as 6 comes out as "6", a TOML integer, and is made "6.0"; "1e+05" already
  // reads as a float.
  if (text.find_first_of(".eEn") == std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string FormatLensFile(const Lens& lens) {
  std::string text;
  Key(&text, "name", TomlString(lens.name));
  Key(&text, "exposure", ExactDecimal(lens.exposure));
  text += "\n[aperture]\n";
  Key(&text, "fnumber", ExactDecimal(lens.fnumber));
  Key(&text, "blades", std::to_string(lens.blades));
  Key(&text, "roundness", ExactDecimal(lens.roundness));
  Key(&text, "rotation", ExactDecimal(lens.rotation));
  text += "\n[coating]\n";
  Key(&text, "kind", lens.coating.kind == CoatingKind::QuarterWave ? "\"quarter-wave\"" : "\"none\"");
  Key(&text, "ior", ExactDecimal(lens.coating.ior));
  Key(&text, "wavelength", ExactDecimal(lens.coating.wavelength));
  for (int i = 0; i < lens.count; ++i) {
    const LensSurface& s = lens.surfaces[i];
    text += "\n[[surface]]\n";
    Key(&text, "radius", ExactDecimal(s.radius));
    Key(&text, "thickness", ExactDecimal(s.thickness));
    Key(&text, "ior", ExactDecimal(s.ior));
    // Zero stands for no dispersion and lies outside the 10 to 150 the key accepts, so the key is
    // left out.
    if (s.abbe != 0.0) {
      Key(&text, "abbe", ExactDecimal(s.abbe));
    }
    Key(&text, "diameter", ExactDecimal(s.diameter));
    if (s.stop) {
      Key(&text, "stop", "true");
    }
  }
  return text;
}
