// The check the lens-file fuzzers make of each input (one fuzzer for each
// format: TOML, lens tables, Zemax files), shared by the libFuzzer entries and
// the tests that replay the seeds and the crash files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "optics/lens_file.h"

// Parses bytes as a lens file in `format`. A failure must say where, as
// "fuzz:LINE: ...", and leave the lens untouched. A success must give 2 to 32
// surfaces with exactly one flat stop, every number finite and in its range,
// air after the last surface, a lens that focuses, a lens that --print-lens's
// text reads back to exactly, and ghosts whose figures stay finite (zero or
// positive where they must) for lights on and off the axis. "" when all
// held, else what did not.
std::string CheckLensParseAs(LensFormat format, const uint8_t* bytes, size_t size);

// The same for each format, as the replays take them.
std::string CheckLensParse(const uint8_t* bytes, size_t size);
std::string CheckLensTableParse(const uint8_t* bytes, size_t size);
std::string CheckZemaxParse(const uint8_t* bytes, size_t size);
