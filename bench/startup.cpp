// Start-up: what the program does from its entry to its first swapped frame,
// with the start-up question answered "No" by the test seam.
//
//   bench_startup
//
// Prints the steady clock (CLOCK_MONOTONIC, shared by every process) at the
// moment the first frame has been swapped:
//   first_frame_ns=...
// The caller takes the same clock just before it starts the process.
#include <cstdio>
#include <ctime>

#include "app/app.h"
#include "bench/bench_scene.h"

namespace {

long long MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main() {
  InstallBenchSeam(Scenario::MazeFlare);
  if (AskFullscreen() || !OpenBenchWindow()) {
    return 1;
  }
  DrawProgramFrame();
  std::printf("first_frame_ns=%lld\n", MonotonicNanoseconds());
  DestroyMainWindow();
  return 0;
}
