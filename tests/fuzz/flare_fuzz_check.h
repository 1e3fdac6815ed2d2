// The check the flare-file fuzzer makes of each input, shared by the libFuzzer
// entry and the test that replays the presets and the crash files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Parses bytes as a flare file. A success must give 1 to kMaxFlareElements
// elements with known textures and every number finite and in its range,
// and the chain printed again must read back to the same chain; a failure
// must say where, as "fuzz:LINE: ...", and leave the chain untouched. ""
// when all held, else what did not.
std::string CheckFlareParse(const uint8_t* bytes, size_t size);
