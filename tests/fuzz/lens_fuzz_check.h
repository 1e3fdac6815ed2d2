// The check the lens-file fuzzer makes of each input, shared by the libFuzzer
// entry and the test that replays the presets and the crash files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Parses bytes as a lens file. A failure must say where, as "fuzz:LINE: ...",
// and leave the lens untouched. A success must give 2 to 32 surfaces with
// exactly one flat stop, every number finite and in its range, a lens that
// focuses, and ghosts whose figures stay finite (zero or positive where they
// must) for lights on and off the axis. "" when all held, else what did not.
std::string CheckLensParse(const uint8_t* bytes, size_t size);
