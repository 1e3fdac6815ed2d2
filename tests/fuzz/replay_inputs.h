// The text fuzzers' replays: every input of a folder through a fuzzer's
// check, and the inputs committed there named, so that a lost one fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

// What a fuzzer's check makes of one input: "" when it holds up, else the fault.
using InputCheck = std::string (*)(const uint8_t* bytes, size_t size);

// Replays every file of `dir` but its notes (*.md) through `check`, expecting
// "" from each; each name of `committed` must be among the files.
void ExpectEveryInputHoldsUp(const char* dir, const std::set<std::string>& committed,
                             InputCheck check);
