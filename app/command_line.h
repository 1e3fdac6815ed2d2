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
  // The view and the stop at start. The angles in degrees as the keys turn
  // them (heading > 0 turned right, pitch > 0 pitched down); fnumber 0 for
  // the lens file's own, else used as given (clamped at the full aperture).
  double heading = 0.0;
  double pitch = 0.0;
  double fnumber = 0.0;
  std::string shotFile;  // --shot FILE.png: draw shotFrames frames, save the last, exit
  int shotFrames = 30;
  bool framesGiven = false;  // --frames was on the line
};

// Reads argv[1..argc-1]. An option's value is the next word or follows an
// '=' in the same word ("--flare=FILE"). The first word that is no option, an
// option without its value (or with an empty one after '='), or one given a
// value it does not take, makes an Error; otherwise --help wins over --version,
// which wins over --print-flare, which wins over running. Of --windowed and
// --fullscreen the last one counts; --shot implies --windowed. --flare and
// --lens together are an Error, and so are --frames without --shot, a
// number that is not one or out of its range, and a --shot file not ending
// in .png.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text, ending in a newline: for --help and after an error. It
// ends with every key and what it does, from the table ProcessKeys acts on.
std::string UsageText();
