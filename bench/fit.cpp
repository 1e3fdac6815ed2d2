// The time a lens's ghosts take to fit (BuildGhostFits), as every read of a
// lens file, each save of the watched one included, makes them. No window.
//
//   bench_fit LENSFILE [COUNT [THREADS]]
//
// Fits the lens COUNT times (default 5) on THREADS threads (default 0: as
// many as the program takes, one a core up to kMaxFitThreads), and prints the
// threads used, the seconds of a fit, and
// the ghosts, and the ghosts' channels fitted and those whose domain the fit restricted:
//   threads=... median_s=... max_s=... ghosts=... fitted=... restricted=...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bench_scene.h"
#include "optics/ghost_fit.h"
#include "optics/lens_file.h"

namespace {

// Large: kept in static storage, as the program keeps its own.
Lens g_BenchLens;
GhostFitSystem g_BenchFits;

struct FitCounts {
  int fitted = 0, restricted = 0;
};

FitCounts CountChannels(const GhostFitSystem& system) {
  FitCounts counts;
  for (int ghost = 0; ghost < system.count; ++ghost) {
    for (const GhostFitChannel& channel : system.ghosts[ghost].channels) {
      counts.fitted += channel.fitted ? 1 : 0;
      counts.restricted += channel.fitted && channel.restricted[0] ? 1 : 0;
    }
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_fit LENSFILE [COUNT [THREADS]]\n");
    return 2;
  }
  const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const int wanted = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int threads = std::clamp(wanted > 0 ? wanted : cores, 1, kMaxFitThreads);
  char message[512];
  if (!ReadLensFile(argv[1], &g_BenchLens, message, sizeof message)) {
    std::fprintf(stderr, "bench_fit: %s\n", message);
    return 1;
  }
  std::vector<double> seconds;
  for (int i = 0; i < count; ++i) {
    const double start = BenchSeconds();
    if (!BuildGhostFits(g_BenchLens, &g_BenchFits, wanted)) {
      std::fprintf(stderr, "bench_fit: %s cannot be fitted\n", argv[1]);
      return 1;
    }
    seconds.push_back(BenchSeconds() - start);
  }
  std::sort(seconds.begin(), seconds.end());
  const FitCounts counts = CountChannels(g_BenchFits);
  std::printf("threads=%d median_s=%.3f max_s=%.3f ghosts=%d fitted=%d restricted=%d\n",
              threads, seconds[seconds.size() / 2], seconds.back(), g_BenchFits.count, counts.fitted,
              counts.restricted);
  return 0;
}
