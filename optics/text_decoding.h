// The text of a file that may be UTF-16: Zemax files are often saved as
// UTF-16 little-endian with a byte-order mark, otherwise as UTF-8 or ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// `bytes` as UTF-8: after a UTF-16 LE byte-order mark (FF FE) every pair of
// bytes is a code unit, a surrogate pair one character, a lone surrogate a
// '?'; after a UTF-8 one (EF BB BF) the rest as it is; without one, the bytes
// as they are. U+0000 stays a NUL byte, for the reader to refuse. False, with
// what is wrong in *problem, for UTF-16 big-endian (FE FF) and for UTF-16
// that ends in half a code unit; *line is then the line it is on.
bool DecodeText(const char* bytes, size_t size, std::string* utf8, std::string* problem,
                int* line);

// The code point of the UTF-8 character at text[*at] (*at below its size),
// moving *at past it; where no well-formed character starts (a stray byte, a
// sequence cut short, an overlong form, a surrogate, past U+10FFFF) it is
// kBadCodePoint and *at moves one byte.
constexpr uint32_t kBadCodePoint = 0xFFFFFFFFu;
uint32_t NextCodePoint(std::string_view text, size_t* at);
