// The entry point: the command line, then everything happens in WinMain.
#include <cstdio>

#include "app/app.h"
#include "app/command_line.h"
#include "flare/flare_file.h"
#include "flare/flare_watch.h"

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
  if (line.action == CommandLine::Action::PrintFlare) {
    std::fputs(FormatFlareChain(BuiltInFlareChain()).c_str(), stdout);
    return 0;
  }
  if (line.action == CommandLine::Action::Error) {
    std::fprintf(stderr, "glarescope: %s\n%s", line.error.c_str(), UsageText().c_str());
    return 2;
  }
  if (!line.flareFile.empty()) {
    WatchFlareFile(line.flareFile);
  }
  PlatformStartProgram();
  const int status = WinMain(line.startAnswer);
  PlatformEndProgram();
  return status;
}
