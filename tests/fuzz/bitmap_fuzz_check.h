// The check the bitmap fuzzer makes of each input, shared by the libFuzzer
// entry and the test that replays the seeds and the crash files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes bytes as a bitmap file. A success must give sides in
// 1..kMaxBitmapSide and exactly the padded rows of pixels; a failure must leave
// the bitmap untouched. Returns what was wrong, or "" when nothing was.
std::string CheckBitmapDecode(const uint8_t* bytes, size_t size);
