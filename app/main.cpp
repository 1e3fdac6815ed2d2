// The entry point: the command line, then everything happens in WinMain.
#include <cstdio>

#include "app/app.h"
#include "app/command_line.h"
#include "flare/flare_file.h"
#include "flare/flare_watch.h"
#include "flare/lens_chain.h"
#include "flare/lens_watch.h"
#include "optics/lens_print.h"
#include "optics/paraxial.h"

namespace {

// --print-flare: the built-in chain, or the lens's for a light just off the
// axis at the f-number it starts at. 1 when the lens file is bad or its chain
// too long for a flare file.
int PrintFlare(const std::string& lensFile) {
  if (lensFile.empty()) {
    std::fputs(FormatFlareChain(BuiltInFlareChain()).c_str(), stdout);
    return 0;
  }
  std::string error;
  if (!ReadLensIntoUse(lensFile, &error)) {
    std::fprintf(stderr, "glarescope: %s\n", error.c_str());
    return 1;
  }
  static FlareChain chain;  // large: kept off the stack
  FillLensChain(kPrintedLightTan, kLensLightDistance, &chain);
  const std::string text = FormatFlareChain(chain);
  if (text.size() > static_cast<size_t>(kMaxFlareFileBytes)) {
    std::fprintf(stderr, "glarescope: %s: its chain of %d sprites is over 64 KiB as a flare file\n",
                 lensFile.c_str(), chain.count);
    return 1;
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

// --print-lens: the lens of `lensFile`, with the command line's settings
// over it, as a TOML lens file, after a comment with its numbers. 1 when the
// file is bad.
int PrintLens(const std::string& lensFile) {
  static Lens lens;  // large: kept off the stack
  std::string error;
  if (!ReadLensWithOverrides(lensFile, &lens, &error)) {
    std::fprintf(stderr, "glarescope: %s\n", error.c_str());
    return 1;
  }
  const LensFocus focus = FocusOf(lens, kDLineNm);
  std::printf("# %s: EFL %.2f mm, BFD %.2f mm, f/%.2f at the full stop (at 587.6 nm)\n",
              lens.name, focus.efl, focus.bfd, FullApertureFNumber(lens));
  std::fputs(FormatLensFile(lens).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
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
    return PrintLens(line.lensFile);
  }
  if (line.action == CommandLine::Action::PrintFlare) {
    return PrintFlare(line.lensFile);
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
  PlatformStartProgram();
  const int status = WinMain(line.startAnswer);
  PlatformEndProgram();
  return status;
}
