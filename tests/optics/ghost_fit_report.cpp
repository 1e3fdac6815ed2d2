// Measures the ghosts' fits of a lens file against the program's own 3-D
// trace: the fitting time, and per ghost and channel the landing misses (px
// at the demo's scale) and stop misses on the fit's own rays (a measurement
// for docs/OPTICS.md, not a test).
#include <cstdio>
#include <memory>

#include "optics/ghost_fit.h"
#include "optics/lens_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ghost_fit_report LENS.toml\n");
    return 2;
  }
  Lens lens{};
  char message[512] = "";
  if (!ReadLensFile(argv[1], &lens, message, sizeof message)) {
    std::fprintf(stderr, "%s\n", message);
    return 1;
  }
  static GhostFitSystem system;
  if (!BuildGhostFits(lens, &system)) {
    std::fprintf(stderr, "no fit\n");
    return 1;
  }
  std::printf("fitted %d ghosts in %.3f s\n", system.count, system.fitSeconds);
  for (int g = 0; g < system.count; ++g) {
    const GhostFit& ghost = system.ghosts[g];
    for (int c = 0; c < kLensChannels; ++c) {
      const GhostFitChannel& ch = ghost.channels[c];
      std::printf("%2d-%-2d %c fitted %d deg %d/%d rims %d cross %d rays %4d median %.3f p99 %.3f px stop %.4f%s\n",
                  ghost.second, ghost.first, "rgb"[c], ch.fitted, ch.pieces[0].degree,
                  ch.pieces[1].degree, ch.rimCount, ch.crossingCount, ch.accuracy.rays,
                  ch.accuracy.landingMedianPx, ch.accuracy.landingP99Px,
                  ch.accuracy.stopP99Share, ch.restricted ? " restricted" : "");
    }
  }
  return 0;
}
