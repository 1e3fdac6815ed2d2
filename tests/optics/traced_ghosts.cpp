// Prints the exact trace's figures for every ghost and channel of a lens, in
// the form of the program's ghost dump, from dense ray sampling: a
// measurement to set beside `glarescope --print-ghosts`, not a test.
//   build/tests/optics/traced_ghosts LENS.toml [--angle DEG] [--fnumber N] [--rays SIDE]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "optics/lens_file.h"
#include "tests/optics/exact_ghosts.h"

namespace {

// Arguments are parsed first, then the lens file is loaded, and standard output is written only
// after both succeed: a bad command line exits with 2, an unreadable file with 1. The header gives
// the lens-wide figures, then each ghost path is traced once per channel, its ray grid reduced to
// statistics and printed as one [[ghost]] table.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
const char* const kChannelNames[3] = {"red", "green", "blue"};

struct Options {
  const char* path = nullptr;
  double angle = 1.0;
  double fnumber = 0.0;  // 0: the file's
  int side = 400;
};

// An option's value is consumed unread, so `--angle -5` works, but an option given last without a
// value fails, as does a second path. Text that is no number becomes 0: `--rays x` is then refused
// by the minimum of 16, while `--fnumber x` falls back to the lens file's.
bool ReadOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--angle") == 0 && hasValue) {
      options->angle = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--fnumber") == 0 && hasValue) {
      options->fnumber = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--rays") == 0 && hasValue) {
      options->side = std::atoi(argv[++i]);
    } else if (argv[i][0] != '-' && options->path == nullptr) {
      options->path = argv[i];
    } else {
      return false;
    }
  }
  return options->path != nullptr && options->side >= 16;
}

void PrintGhost(const trace::Path& path, int channel, const trace::GhostStats& s) {
  // The back surface comes first because the light reflects there first, then at the front one.
  std::printf("\n[[ghost]]\nsurfaces = [%d, %d]\nchannel = \"%s\"\nflux = %.4g\n", path.back, path.front,
              kChannelNames[channel], s.flux);
  // An unlit ghost keeps its table and flux but has no centre, extent or peak lines.
  if (!s.lit) return;
  std::printf("centre = [%.4f, %.4f]\nextent = [%.4f, %.4f, %.4f, %.4f]\npeak = %.3f\n", s.centre[0],
              s.centre[1], s.extent[0], s.extent[1], s.extent[2], s.extent[3], s.peak);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: traced_ghosts LENS.toml [--angle DEG] [--fnumber N] [--rays SIDE]\n");
    return 2;
  }
  static Lens lens;
  char message[512];
  if (!ReadLensFile(options.path, &lens, message, sizeof message)) {
    std::fprintf(stderr, "%s\n", message);
    return 1;
  }
  const double fnumber = options.fnumber > 0.0 ? options.fnumber : lens.fnumber;
  const double theta = options.angle * kDegree;
  const trace::LensFigures figures = trace::FiguresOf(lens);
  const trace::TracedFocus d = trace::TraceFocus(lens, trace::kDLineNm);
  // One light position serves all three channels, so it is taken from green alone.
  const trace::TraceSetup green = trace::ChannelSetup(lens, trace::kGreenChannel, fnumber);
  std::printf("lens = \"%s\"\nefl = %.3f          # mm at 587.6 nm (550: %.3f)\nbfd = %.3f          # mm (550: %.3f)\n",
              lens.name, d.efl, figures.efl, d.bfd, figures.bfd);
  std::printf("fnumber = %.2f\nfull_fnumber = %.3f\nangle = %.2f\nlight = [0.0, %.4f]\n", fnumber,
              figures.fullFNumber, options.angle, trace::ChiefImageY(green, theta));
  for (const trace::Path& path : trace::GhostPaths(lens)) {
    for (int channel = 0; channel < 3; ++channel) {
      const trace::TraceSetup setup = trace::ChannelSetup(lens, channel, fnumber);
      const trace::GhostGrid grid = trace::TraceGhostGrid(setup, path, theta, options.side);
      PrintGhost(path, channel, trace::StatsOf(grid, figures.pupilRadius));
    }
  }
  return 0;
}
