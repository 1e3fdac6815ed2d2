// The program's command line: a table of options, each with its help line.
#pragma once

#include <string>

#include "optics/lens_file.h"

// The start-up question: asked, or answered in advance.
enum class StartAnswer { Ask, No, Yes };

struct CommandLine {
  enum class Action { Run, Help, Version, PrintFlare, PrintGhosts, PrintLens, Error };
  Action action = Action::Run;
  StartAnswer startAnswer = StartAnswer::Ask;
  std::string flareFile;  // --flare FILE: the flare file to watch, "" for none
  std::string lensFile;   // --lens FILE: the lens file to watch, "" for none
  double fnumber = 0.0;   // --fnumber N: the lens's f-number, above 0; 0 for the file's own
                          // (used as given, clamped at the full aperture)
  double angle = 1.0;     // --angle DEG: the light's angle for --print-ghosts, 0 to under 90
  LensOverrides lensOverrides;  // --blades N, --coating KIND: over the lens file's own
  std::string error;      // for Error: what was wrong, one line
  // The view at start, in degrees as the keys turn it (heading > 0 turned
  // right, pitch > 0 pitched down).
  double heading = 0.0;
  double pitch = 0.0;
  std::string shotFile;  // --shot FILE.png: draw shotFrames frames, save the last, exit
  int shotFrames = 30;
  bool framesGiven = false;  // --frames was on the line
};

// Reads argv[1..argc-1]. An option's value is the next word or follows an
// '=' in the same word ("--flare=FILE"). The first word that is no option, an
// option without its value (or with an empty one after '='), or one given a
// value it does not take, makes an Error; otherwise --help wins over --version,
// which wins over --print-flare, --print-ghosts and --print-lens (two of them
// together are an Error), which win over running. Of --windowed and
// --fullscreen the last one counts; --shot implies --windowed. --flare and
// --lens together are an Error, and so are --print-ghosts or --print-lens
// without --lens, a --fnumber that is no number above 0 or without --lens, an
// --angle outside 0 to under 90 degrees, --frames without --shot, a
// --heading, --pitch or --frames out of its range, a --shot file not ending in
// .png, a --blades other than 0 or 5 to 16 and a --coating other than
// quarter-wave or none.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text, ending in a newline: for --help and after an error. It
// ends with every key and what it does, from the table ProcessKeys acts on.
std::string UsageText();
