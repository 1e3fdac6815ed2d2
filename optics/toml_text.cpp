#include "optics/toml_text.h"

// toml++ 3.3 asks whether a non-ASCII character is a blank in a function
// that, for some characters from U+00A1 up to U+FEFE, reaches a point it marks
// unreachable: undefined behaviour (found by the fuzzer). This is that
// function's own test for them: the characters whose block of 0x3FA code
// points its bit mask lets through and whose block it then has no case for.
// None of them has a meaning in a flare or lens file outside comments and
// strings.
bool ConfusesTheTomlParser(uint32_t code) {
  if (code < 0xA0 || code > 0xFEFF || code == 0xA0 || code == 0x3000 || code == 0xFEFF) {
    return false;
  }
  const uint64_t block = (code - 0xA0u) / 0x3FAu;
  const bool letThrough = ((1ull << block) & 0x7FFFFFFFFFFFF75Eull) == 0;
  return letThrough && block != 5 && block != 7;
}

std::string WithoutConfusingCharacters(const std::string& text) {
  std::string safe;
  safe.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    bool wellFormed = i + length <= text.size();
    for (size_t k = 1; wellFormed && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      wellFormed = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (length > 1 && wellFormed && ConfusesTheTomlParser(code)) {
      safe += '?';
      i += length;
    } else {
      safe += text[i++];
    }
  }
  return safe;
}
