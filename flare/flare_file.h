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
//   [aperture]                           # optional: the iris the aperture and
//   blades    = 5                        # starburst textures show; 0 (round) or
//                                        # 5 to 16; default 6
//   roundness = 0.0                      # 0 to 1; default 0
//   rotation  = 0.0                      # degrees, -360 to 360; default 0
//   opening   = 0.5                      # the opening's ratio to the full
//                                        # aperture (N_full / N), above 0 up to 1;
//                                        # default 1 (wide open)
//
// At least one element and at most kMaxFlareElements; no other keys; numbers
// may be integers or floats but must be finite (blades a whole number). A file
// over kMaxFlareFileBytes is refused unread.
#pragma once

#include <string>

#include "flare/flare_chain.h"
#include "optics/aperture.h"

constexpr long kMaxFlareFileBytes = 64 * 1024;

// The iris a flare's aperture and star are made from (SetFlareAperture's
// inputs): six straight blades wide open when a file has no [aperture].
struct FlareIris {
  ApertureShape shape = kDefaultAperture;
  double opening = 1.0;  // N_full / N: 1 wide open
};

// Parses and checks a flare file's text. On success *chain holds the chain
// and *iris (when given) its [aperture]; on failure both are left as they
// were and *error is "NAME:LINE: what is wrong" (NAME is `name`, the file's
// name for messages).
bool ParseFlareText(const std::string& text, const std::string& name, FlareChain* chain,
                    std::string* error, FlareIris* iris = nullptr);

// Reads and parses the file at `path`, with the same results; a missing,
// unreadable or too large file is an error too (line 0 where there is none).
bool ReadFlareFile(const std::string& path, FlareChain* chain, std::string* error,
                   FlareIris* iris = nullptr);

// A chain in this format, with a comment on every field, and with `iris`
// (when given) as its [aperture] table, the opening only where it is not 1.
// Its numbers read back to the same floats (the opening to the same double),
// so the file draws the same frame as the chain.
std::string FormatFlareChain(const FlareChain& chain, const FlareIris* iris = nullptr);
