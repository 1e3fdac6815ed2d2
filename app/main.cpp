// The entry point: the command line, then everything happens in WinMain.
#include <algorithm>
#include <cstdio>

#include "app/app.h"
#include "app/command_line.h"
#include "flare/flare_file.h"
#include "flare/flare_watch.h"
#include "flare/ghost_report.h"
#include "flare/lens_chain.h"
#include "flare/lens_watch.h"
#include "optics/lens_numbers.h"
#include "optics/lens_print.h"

namespace {

// Reads `lensFile` into use and says the outcome on standard error, as every
// read does: the "loaded" line with the lens's numbers, or the fault.
bool ReadLensSaying(const std::string& lensFile) {
  std::string said;
  const bool read = ReadLensIntoUse(lensFile, &said);
  std::fprintf(stderr, "glarescope: %s\n", said.c_str());
  return read;
}

// --print-flare: the built-in chain, or the lens's for a light just off the
// axis at the f-number it starts at (--fnumber's, else its file's), with its iris as [aperture]; a lens's
// numbers on standard error, as every good read says them. 1 when the lens
// file is bad or its chain too long for a flare file.
int PrintFlare(const std::string& lensFile) {
  if (lensFile.empty()) {
    std::fputs(FormatFlareChain(BuiltInFlareChain()).c_str(), stdout);
    return 0;
  }
  if (!ReadLensSaying(lensFile)) {
    return 1;
  }
  const std::string text = PrintedLensFlare();
  if (text.size() > static_cast<size_t>(kMaxFlareFileBytes)) {
    std::fprintf(stderr, "glarescope: %s: its chain is over 64 KiB as a flare file\n",
                 lensFile.c_str());
    return 1;
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

// --print-ghosts: the lens's ghosts for a light at `angle` degrees, at
// `fnumber` (0: the file's), after a comment with its numbers as the
// "loaded" message gives them. 1 when the lens file is bad or cannot be
// fitted.
int PrintGhosts(const std::string& lensFile, double angle, double fnumber) {
  if (!ReadLensSaying(lensFile)) {
    return 1;
  }
  std::string report;
  if (!FormatGhostReport(angle, fnumber > 0.0 ? fnumber : LensInUseLens().fnumber, &report)) {
    std::fprintf(stderr, "glarescope: %s: its ghosts cannot be fitted\n", lensFile.c_str());
    return 1;
  }
  std::fputs((LensNumbersComment(LensInUseLens(), LensGhostCount()) + report).c_str(), stdout);
  return 0;
}

// --print-lens: the lens of `lensFile`, with the command line's settings
// over it (`fnumber` above 0 the one to start at, kept within a lens file's
// 0.5 to 128), as a TOML lens file, after a comment with its numbers as the
// "loaded" message gives them. 1 when the lens file is bad.
int PrintLens(const std::string& lensFile, double fnumber) {
  if (!ReadLensSaying(lensFile)) {
    return 1;
  }
  static Lens lens;  // large: kept off the stack
  lens = LensInUseLens();
  lens.fnumber = fnumber > 0.0 ? std::clamp(fnumber, 0.5, 128.0) : lens.fnumber;
  std::fputs((LensNumbersComment(lens, LensGhostCount()) + FormatLensFile(lens)).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  WantLensFNumber(line.fnumber);  // the lens starts there (0: at its file's own)
  if (line.action == CommandLine::Action::Help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (line.action == CommandLine::Action::Version) {
    std::printf("glarescope %s\n", GLARESCOPE_VERSION);
    return 0;
  }
  SetLensOverrides(line.lensOverrides);
  if (line.action == CommandLine::Action::PrintLens) {
    return PrintLens(line.lensFile, line.fnumber);
  }
  if (line.action == CommandLine::Action::PrintFlare) {
    return PrintFlare(line.lensFile);
  }
  if (line.action == CommandLine::Action::PrintGhosts) {
    return PrintGhosts(line.lensFile, line.angle, line.fnumber);
  }
  if (line.action == CommandLine::Action::Error) {
    std::fprintf(stderr, "glarescope: %s\n%s", line.error.c_str(), UsageText().c_str());
    return 2;
  }
  if (!line.flareFile.empty()) {
    WatchFlareFile(line.flareFile);
  }
  if (!line.lensFile.empty()) {
    WatchLensFile(line.lensFile);
  }
  const StartView view = {line.heading, line.pitch};
  PlatformStartProgram();
  const int status = line.shotFile.empty() ? WinMain(line.startAnswer, view)
                                           : TakeShot(line.shotFile, line.shotFrames, view);
  PlatformEndProgram();
  return status;
}
