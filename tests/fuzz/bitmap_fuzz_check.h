// The check the bitmap fuzzer makes of each input, shared by the libFuzzer
// entry and the test that replays the seeds and the crash files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct DecodeCheck {
  bool decoded = false;
  int width = 0;  // the decoded sides, when decoded
  int height = 0;
  std::string fault;  // what the decoder got wrong; "" when nothing
};

// Decodes bytes as a bitmap file. A success must give sides in
// 1..kMaxBitmapSide, no more pixels than the bytes can hold and exactly the
// padded rows of pixels; a failure must leave the bitmap untouched.
DecodeCheck CheckBitmapDecode(const uint8_t* bytes, size_t size);
