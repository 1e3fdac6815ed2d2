/*
 * Brings file bytes to UTF-8 and, separately, reads UTF-8 back one checked character at a time.
 * DecodeText picks the encoding from the leading byte-order mark; for UTF-16 little-endian
 * FromUtf16Le joins code units into code points, which AppendUtf8 writes out. Bytes taken as UTF-8
 * are copied unchecked, so malformed sequences only show when NextCodePoint walks the text.
 */
#include "optics/text_decoding.h"

#include <algorithm>
#include <cstdint>

namespace {

// Appends code point `code` (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(uint32_t code, std::string* text) {
  if (code < 0x80) {
    *text += static_cast<char>(code);
  } else if (code < 0x800) {
    *text += static_cast<char>(0xC0 | (code >> 6));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *text += static_cast<char>(0xE0 | (code >> 12));
    *text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *text += static_cast<char>(0xF0 | (code >> 18));
    *text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

uint32_t CodeUnit(const unsigned char* bytes, size_t at) {
  return bytes[at] | (static_cast<uint32_t>(bytes[at + 1]) << 8);
}

// The UTF-16 LE code units of bytes[0, size) (size even) as UTF-8.
std::string FromUtf16Le(const unsigned char* bytes, size_t size) {
  std::string text;
  text.reserve(size / 2);
  for (size_t at = 0; at + 1 < size; at += 2) {
    const uint32_t unit = CodeUnit(bytes, at);
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    // The zero used when no whole unit follows is not a low surrogate, so a high surrogate at the
    // very end becomes '?'.
    const uint32_t next = at + 3 < size ? CodeUnit(bytes, at + 2) : 0;
    // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (high && next >= 0xDC00 && next < 0xE000) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), &text);
      at += 2;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      text += '?';  // a surrogate without its other half
    } else {
      AppendUtf8(unit, &text);
    }
  }
  return text;
}

}  // namespace

uint32_t NextCodePoint(std::string_view text, size_t* at) {
  const auto lead = static_cast<unsigned char>(text[*at]);
  // Length 0 marks a byte that cannot lead: a continuation byte, C0 or C1 (only overlong forms),
  // or F5 and up (past U+10FFFF).
  const size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3
                        : lead < 0xF5 ? 4 : 0;
  constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};  // below: overlong
  // The mask keeps the lead's payload bits: E2 82 AC has length 3, mask 0x0F, and builds 0x2,
  // 0x82, then 0x20AC.
  uint32_t code = length <= 1 ? lead : lead & (0x7Fu >> length);
  bool wellFormed = length != 0 && *at + length <= text.size();
  for (size_t k = 1; wellFormed && k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[*at + k]);
    wellFormed = (next & 0xC0) == 0x80;
    code = (code << 6) | (next & 0x3Fu);
  }
  // Some bad forms have a valid lead and are caught only by value, such as E0 80 80 (overlong) or
  // ED A0 80 (a surrogate).
  wellFormed = wellFormed && code >= kSmallest[length] && code <= 0x10FFFF &&
               !(code >= 0xD800 && code < 0xE000);
  *at += wellFormed ? length : 1;
  return wellFormed ? code : kBadCodePoint;
}

bool DecodeText(const char* bytes, size_t size, std::string* utf8, std::string* problem,
                int* line) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes);
  if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
    *problem = "the file is UTF-16 big-endian (its byte-order mark is FE FF): save it as UTF-16 "
               "little-endian or UTF-8";
    *line = 1;
    return false;
  }
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    *utf8 = FromUtf16Le(data + 2, size - 2);
    // The whole units are already in *utf8 here, so its newlines give the line of the cut.
    if (size % 2 != 0) {
      *problem = "the file is UTF-16 (its byte-order mark is FF FE) but ends in half a "
                 "character: it is cut short";
      *line = 1 + static_cast<int>(std::count(utf8->begin(), utf8->end(), '\n'));
      return false;
    }
    return true;
  }
  const size_t skip = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
  utf8->assign(bytes + skip, size - skip);
  return true;
}
