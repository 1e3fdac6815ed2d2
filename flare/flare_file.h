// Flare files: the chain as TOML, one [[element]] table per sprite, in the
// order they are drawn.
//
//   [[element]]
//   texture  = "streaks"                 # hardglow, bigglow, halo, streaks, aperture or starburst
//   position = 0.0                       # -10 to 10; 0 at the light, 1 at the
//                                        # point on the line of sight; default 0
//   colour   = [0.60, 0.60, 0.80, 1.00]  # red, green, blue[, alpha], each 0 to 1;
//                                        # default white, alpha 1 when left out
//   scale    = 16.0                      # half-width, above 0 up to 64; default 1
//   turned   = false                     # true: turned half a turn (a ghost of
//                                        # negative magnification); default false
//
// At least one element and at most kMaxFlareElements; no other keys; numbers
// may be integers or floats but must be finite. A file over kMaxFlareFileBytes
// is refused unread.
#pragma once

#include <string>

#include "flare/flare_chain.h"

constexpr long kMaxFlareFileBytes = 64 * 1024;

// Parses and checks a flare file's text. On success *chain holds the chain;
// on failure *chain is left as it was and *error is "NAME:LINE: what is wrong"
// (NAME is `name`, the file's name for messages).
bool ParseFlareText(const std::string& text, const std::string& name, FlareChain* chain,
                    std::string* error);

// Reads and parses the file at `path`, with the same results; a missing,
// unreadable or too large file is an error too (line 0 where there is none).
bool ReadFlareFile(const std::string& path, FlareChain* chain, std::string* error);

// A chain in this format, with a comment on every field. Its numbers read back
// to the same floats, so the file draws the same frame as the chain.
std::string FormatFlareChain(const FlareChain& chain);
