// The program's command line: a table of options, each with its help line.
#pragma once

#include <string>

// The start-up question: asked, or answered in advance.
enum class StartAnswer { Ask, No, Yes };

struct CommandLine {
  enum class Action { Run, Help, Version, PrintFlare, Error };
  Action action = Action::Run;
  StartAnswer startAnswer = StartAnswer::Ask;
  std::string flareFile;  // --flare FILE: the flare file to watch, "" for none
  std::string lensFile;   // --lens FILE: the lens file to watch, "" for none
  std::string error;      // for Error: what was wrong, one line
};

// Reads argv[1..argc-1]. The first word that is no option, or an option
// without its value, makes an Error; otherwise --help wins over --version,
// which wins over --print-flare, which wins over running. Of --windowed and
// --fullscreen the last one counts. --flare and --lens together are an Error.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text, ending in a newline: for --help and after an error.
std::string UsageText();
