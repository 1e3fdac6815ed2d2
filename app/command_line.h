// The program's command line: a table of options, each with its help line.
#pragma once

#include <string>

#include "optics/lens_file.h"

// The start-up question: asked, or answered in advance.
enum class StartAnswer { Ask, No, Yes };

struct CommandLine {
  enum class Action { Run, Help, Version, PrintFlare, PrintLens, Error };
  Action action = Action::Run;
  StartAnswer startAnswer = StartAnswer::Ask;
  std::string flareFile;  // --flare FILE: the flare file to watch, "" for none
  std::string lensFile;   // --lens FILE: the lens file to watch, "" for none
  LensOverrides lensOverrides;  // --blades N, --coating KIND: over the lens file's own
  std::string error;      // for Error: what was wrong, one line
};

// Reads argv[1..argc-1]. An option's value is the next word or follows an
// '=' in the same word ("--flare=FILE"). The first word that is no option, an
// option without its value (or with an empty one after '='), or one given a
// value it does not take (or a value out of its range), makes an Error;
// otherwise --help wins over --version, which wins over --print-flare and
// --print-lens, which win over running. Of --windowed and --fullscreen the
// last one counts. --flare and --lens together are an Error, and so are
// --print-flare and --print-lens, and --print-lens without --lens.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text, ending in a newline: for --help and after an error. It
// ends with every key and what it does, from the table ProcessKeys acts on.
std::string UsageText();
