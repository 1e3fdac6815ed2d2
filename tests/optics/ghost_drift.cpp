// Prints how far the program's paraxial ghosts lie from the exact trace's, for
// the double-Gauss at several f-numbers and angles: a measurement, not a test.
//   build/tests/optics/ghost_drift [lens file] [--ghosts]
#include <cstdio>
#include <cstring>

#include "optics/lens_file.h"
#include "tests/optics/ghost_compare.h"

namespace {

constexpr int kBrightest = 8;
constexpr double kFNumbers[] = {2.0, 4.0, 8.0, 16.0};
constexpr double kAngles[] = {0.0, 5.0, 10.0, 20.0, 30.0};

std::vector<double> RadiusErrors(const std::vector<trace::GhostComparison>& ghosts) {
  std::vector<double> errors;
  for (const trace::GhostComparison& g : ghosts) {
    if (g.tracedRadius > 0.25) {
      errors.push_back(100.0 * (g.programRadius - g.tracedRadius) / g.tracedRadius);
    }
  }
  return errors;
}

void PrintGhosts(const std::vector<trace::GhostComparison>& ghosts, double degrees) {
  for (const trace::GhostComparison& g : ghosts) {
    std::printf("    ghost %d-%d  I %.3g  m %.4f / %.4f  (%.2f px; central ray %.2f px)  r %.3f / %.3f mm"
                "  TIR %d  pieces %d\n",
                g.second, g.first, g.intensity, g.programRatio, g.tracedRatio,
                trace::PixelOffset(g.programRatio - g.tracedRatio, degrees), g.centralRayPixelError,
                g.programRadius, g.tracedRadius, g.totalReflections, g.pieces);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 && argv[1][0] != '-' ? argv[1] : "lenses/double-gauss-50.toml";
  const bool each = argc > 1 && std::strcmp(argv[argc - 1], "--ghosts") == 0;
  Lens lens{};
  char message[256];
  if (!ReadLensFile(path, &lens, message, sizeof message)) {
    std::fprintf(stderr, "%s\n", message);
    return 1;
  }
  std::printf("| f-number | angle | centre median px | centre max px | central ray median px | central ray max px"
              " | radius median %% (ghosts > 0.25 mm) | radius max %% |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (double fnumber : kFNumbers) {
    for (double degrees : kAngles) {
      const auto ghosts = trace::CompareBrightest(lens, fnumber, degrees, kBrightest);
      std::vector<double> pixels, central, radii = RadiusErrors(ghosts), absRadii;
      for (const auto& g : ghosts) pixels.push_back(g.pixelError);
      for (const auto& g : ghosts) central.push_back(g.centralRayPixelError);
      for (double r : radii) absRadii.push_back(r < 0 ? -r : r);
      double worstPixel = 0.0, worstCentral = 0.0, worstRadius = 0.0;
      for (double p : pixels) worstPixel = p > worstPixel ? p : worstPixel;
      for (double p : central) worstCentral = p > worstCentral ? p : worstCentral;
      for (double r : absRadii) worstRadius = r > worstRadius ? r : worstRadius;
      std::printf("| f/%g | %g° | %.2f | %.2f | %.2f | %.2f | %.1f (%zu) | %.1f |\n", fnumber, degrees,
                  trace::Median(pixels), worstPixel, trace::Median(central), worstCentral,
                  trace::Median(absRadii), radii.size(), worstRadius);
      if (each) PrintGhosts(ghosts, degrees);
    }
  }
  return 0;
}
