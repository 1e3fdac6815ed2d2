// Frame time of one scenario and of the empty frame in the same window.
//
//   bench_frames SCENARIO FRAMES [--floor] [--settle=N]
//
// Opens the program's window, draws N frames to settle (default 100), then
// FRAMES program frames (DrawScene and swap) and, with --floor, FRAMES empty
// frames (clear and swap). Prints one line:
//   scenario=... flare=drawn|occluded|outside frame_ms=... [floor_ms=...]
// The profilers run it too: callgrind collects DrawProgramFrames only, and
// apitrace records every frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "bench/bench_scene.h"

namespace {

struct Options {
  Scenario scenario = Scenario::MazeFlare;
  int frames = 0;
  bool floor = false;
  int settle = 100;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  if (argc < 3 || !ParseScenario(argv[1], &options->scenario)) {
    return false;
  }
  options->frames = std::atoi(argv[2]);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--floor") == 0) {
      options->floor = true;
    } else if (std::strncmp(argv[i], "--settle=", 9) == 0) {
      options->settle = std::atoi(argv[i] + 9);
    } else {
      return false;
    }
  }
  return options->frames > 0 && options->settle >= 0;
}

double MillisecondsPerFrame(void (*draw)(int), int frames) {
  const double start = BenchSeconds();
  draw(frames);
  return (BenchSeconds() - start) * 1000.0 / frames;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: bench_frames maze|flare|overlay|occluded|outside|soft|soft-half|"
                         "watched|lens|lens-10|lens-sprites|lens-sprites-10|lens-moving FRAMES [--floor] "
                         "[--settle=N]\n");
    return 2;
  }
  InstallBenchSeam(options.scenario);
  if (!OpenBenchWindow()) {
    return 1;
  }
  EnterScenario(options.scenario);
  SettleProgram(options.settle);
  const char* flare = ProbeFlare();

  std::printf("scenario=%s flare=%s light_deg=%.2f frame_ms=%.4f", argv[1], flare,
              LightAngleDegrees(), MillisecondsPerFrame(DrawProgramFrames, options.frames));
  if (options.floor) {
    DrawEmptyFrames(options.settle);
    std::printf(" floor_ms=%.4f", MillisecondsPerFrame(DrawEmptyFrames, options.frames));
  }
  std::printf("\n");
  DestroyMainWindow();
  return 0;
}
