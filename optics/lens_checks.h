// What every lens reader shares, whatever the file's format: the lens a file
// starts from (the defaults of what it does not say), the checks that the
// lens read can be built and focuses, and the message of a fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "optics/lens.h"

// A fault with the line it is on (0: the file as a whole).
struct LensProblem {
  int line;
  std::string what;
};

// The lens before a file says anything: no surfaces, no name, round iris
// (0 blades), no coating, exposure 1.
Lens DefaultLens();

// The checks that `lens` can be built and focuses, in order: 2 to 32
// surfaces; one flat stop (`stopHint` says how the format marks one, for the
// message when there is none); every index at least 1, no radius under half
// its diameter, no negative gap, no surface overlapping the next; air after
// the last surface (the image is in air); a positive focal length and back
// focal distance at the d line and in every colour channel. On the first
// fault fills *problem (the line of the surface at fault, or of the first
// surface for the whole lens) and returns false.
bool CheckLens(const Lens& lens, const char* stopHint, LensProblem* problem);

// For a format that carries no iris: the f-number to start at becomes the
// lens's full aperture (kept within 0.5 to 128). Needs a lens that passed
// CheckLens.
void StartAtFullAperture(Lens* lens);

// The lens's name from `name` when it is not empty, else from the file name
// of `path` without its folders and extension: control characters and bytes
// that are no UTF-8 become '?', cut to fit Lens::name on a character's
// boundary.
void NameLens(std::string_view name, const char* path, Lens* lens);

// `text` as a safe name: well-formed UTF-8 kept, control characters and
// anything else a '?'; at most `limit` bytes, whole characters.
std::string SafeName(std::string_view text, size_t limit);

// "FILE:LINE: what" into `message` (of `messageSize` bytes; nothing when 0).
void WriteLensMessage(const char* fileName, const LensProblem& problem, char* message,
                      size_t messageSize);

// printf into a std::string (at most 255 bytes), for the readers' messages.
std::string LensPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A word of a file quoted for a message: at most 24 bytes, every byte that
// is not printable ASCII shown as '?'.
std::string QuotedWord(std::string_view word);

// The lines of `text`, each without its end ("\n", "\r\n" or a lone "\r"):
// line k of the file is element k - 1.
std::vector<std::string_view> TextLines(std::string_view text);

// The words of `line`, split at blanks (spaces, tabs, form feeds).
std::vector<std::string_view> LineWords(std::string_view line);

// The whole of `word` as a decimal number (an optional sign, digits, point,
// exponent; no hex, no "inf" or "nan"); false when it is not one or not finite.
bool ParseDecimal(std::string_view word, double* value);
