// Prints how far the program's ghosts lie from the exact trace's, for the
// double-Gauss at several f-numbers and angles, placed from the paraxial
// matrices alone and as the program places them (through the landings fitted
// to its own tracer): a measurement, not a test.
//   build/tests/optics/ghost_drift [lens file] [--ghosts]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "optics/lens_file.h"
#include "tests/optics/ghost_compare.h"

namespace {

constexpr int kBrightest = 8;
constexpr double kFNumbers[] = {2.0, 4.0, 8.0, 16.0};
constexpr double kAngles[] = {0.0, 5.0, 10.0, 20.0, 30.0};

struct Drift {
  double centreMedian, centreMax;  // px
  double radiusMedian, radiusMax;  // % over the ghosts traced larger than 0.25 mm
  size_t sized;                    // how many those are
  int split;                       // ghosts whose kept rays fall into more than one run
};

double Largest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

Drift DriftOf(const std::vector<trace::GhostComparison>& ghosts) {
  std::vector<double> pixels, radii;
  Drift drift{};
  for (const trace::GhostComparison& g : ghosts) {
    pixels.push_back(g.pixelError);
    if (g.tracedRadius > 0.25) {
      radii.push_back(100.0 * std::fabs(g.programRadius - g.tracedRadius) / g.tracedRadius);
    }
    drift.split += g.pieces > 1;
  }
  drift.centreMedian = trace::Median(pixels);
  drift.centreMax = Largest(pixels);
  drift.radiusMedian = trace::Median(radii);
  drift.radiusMax = Largest(radii);
  drift.sized = radii.size();
  return drift;
}

void PrintGhosts(const char* model, const std::vector<trace::GhostComparison>& ghosts,
                 double degrees) {
  for (const trace::GhostComparison& g : ghosts) {
    std::printf("    %s ghost %d-%d  I %.3g  m %.4f / %.4f traced  (%.2f px; central ray %.2f px)"
                "  r %.3f / %.3f mm  TIR %d  pieces %d\n",
                model, g.second, g.first, g.intensity, g.programRatio, g.tracedRatio,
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
  std::printf("| f-number | angle | centre median px | centre max px | radius median %% |"
              " radius max %% | split |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (double fnumber : kFNumbers) {
    for (double degrees : kAngles) {
      const auto paraxial = trace::CompareBrightest(lens, fnumber, degrees, kBrightest,
                                                    trace::GhostModel::Paraxial);
      const auto fitted = trace::CompareBrightest(lens, fnumber, degrees, kBrightest);
      const Drift p = DriftOf(paraxial), f = DriftOf(fitted);
      std::printf("| f/%g | %g° | %.2f → %.2f | %.2f → %.2f | %.1f → %.1f (%zu) |"
                  " %.1f → %.1f | %d |\n",
                  fnumber, degrees, p.centreMedian, f.centreMedian, p.centreMax, f.centreMax,
                  p.radiusMedian, f.radiusMedian, f.sized, p.radiusMax, f.radiusMax, f.split);
      if (each) {
        PrintGhosts("paraxial", paraxial, degrees);
        PrintGhosts("fitted  ", fitted, degrees);
      }
    }
  }
  return 0;
}
