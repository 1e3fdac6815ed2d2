// Prints the program's ghost meshes against the tests' exact trace, ghost by
// ghost: a measurement (the table in docs/OPTICS.md), not a test.
//   build/tests/optics/ghost_versus [LENS.toml] [--fnumber N] [--angle DEG] [--channel C] [--rays SIDE] [--all]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "optics/lens_file.h"
#include "tests/optics/oracle_compare.h"

namespace {

const char* const kChannels[3] = {"red", "green", "blue"};

// One table row: the worst of each figure over the ghosts it applies to:
// landing and stop over all, flux, overlap and fullest bin over those of at
// least 1 % of the brightest's that the program did not restrict (those are
// listed with their flux error and overlap, as are the split ones), the
// overlap over those at least 2 px across.
void PrintSummary(double f, double a, int c, const std::vector<trace::GhostVersus>& ghosts) {
  double landing = 0.0, stop = 0.0, flux = 0.0, iou = 1.0;
  int checked = 0, landingFails = 0, fluxFails = 0, iouFails = 0, peakFails = 0, peaked = 0;
  std::string restricted;
  const auto list = [&](const trace::GhostVersus& g, const char* how) {
    char entry[96];
    std::snprintf(entry, sizeof entry, " %d-%d%s %+.0f %% %.2f", g.back, g.front, how,
                  100.0 * (g.programFlux / g.tracedFlux - 1.0), g.iou);
    restricted += entry;
  };
  for (const trace::GhostVersus& g : ghosts) {
    landing = std::max(landing, g.landingP99Px);
    stop = std::max(stop, g.stopP99Share);
    landingFails += g.landingP99Px > 1.0 ? 1 : 0;
    if (g.exempt) continue;
    if (g.restricted) {
      list(g, "");
      continue;
    }
    if (g.split) list(g, " split");
    ++checked;
    const double error = g.tracedFlux > 0.0 ? std::fabs(g.programFlux / g.tracedFlux - 1.0) : 1.0;
    flux = std::max(flux, error);
    fluxFails += error > 0.1 ? 1 : 0;
    if (g.sizePx >= 2.0) {  // smaller: a point on screen, judged by its landing
      iou = std::min(iou, g.iou);
      iouFails += g.iou < 0.9 ? 1 : 0;
    }
    ++peaked;
    peakFails += g.peakBinsApart > 1 ? 1 : 0;
  }
  std::printf("| f/%g | %g° | %s | %.2f (%d) | %.2f | %d | %.1f (%d) | %.3f (%d) | %d of %d |%s |\n", f, a, kChannels[c],
              landing, landingFails, 100.0 * stop, checked, 100.0 * flux, fluxFails, iou, iouFails, peaked - peakFails,
              peaked, restricted.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = "lenses/double-gauss-50.toml";
  double fnumbers[1] = {0.0}, angles[1] = {-1.0};
  int channel = -1, side = 256;
  bool all = false, summary = false;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--fnumber") == 0 && value) fnumbers[0] = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--angle") == 0 && value) angles[0] = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--channel") == 0 && value) channel = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--rays") == 0 && value) side = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--all") == 0) all = true;
    else if (std::strcmp(argv[i], "--summary") == 0) summary = true;
    else path = argv[i];
  }
  static Lens lens;
  static GhostFitSystem system;
  char message[512];
  if (!ReadLensFile(path, &lens, message, sizeof message) || !BuildGhostFits(lens, &system)) {
    std::fprintf(stderr, "%s: cannot read or fit\n", path);
    return 1;
  }
  std::printf("fitted in %.2f s\n", system.fitSeconds);
  // The table's stops and angles, or the one given (any f-number, any angle).
  const std::vector<double> fs = fnumbers[0] > 0.0 ? std::vector<double>{fnumbers[0]} : std::vector<double>{2.0, 8.0, 16.0};
  const std::vector<double> as = angles[0] >= 0.0 ? std::vector<double>{angles[0]} : std::vector<double>{0.0, 10.0, 20.0};
  for (double f : fs) {
    for (double a : as) {
      for (int c = 0; c < 3; ++c) {
        if (channel >= 0 && c != channel) continue;
        const auto ghosts = trace::CompareGhosts(lens, system, {f, a, 0.5 * 3.14159265358979323846, c, side, true});
        if (summary) {
          PrintSummary(f, a, c, ghosts);
          continue;
        }
        std::printf("f/%g %g deg channel %d\n", f, a, c);
        for (const trace::GhostVersus& g : ghosts) {
          if (all || !g.exempt) std::printf("  %s\n", trace::Describe(g).c_str());
        }
      }
    }
  }
  return 0;
}
