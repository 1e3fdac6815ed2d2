// Resident size and C heap over repeated F1 switches.
//
//   bench_memory CHECKPOINT...     e.g. bench_memory 50 200 500
//
// Opens the program's window and settles, then switches with the main loop's
// own F1 switch, drawing 10 frames after each, up to the last checkpoint. The
// display offers no 800 x 600 mode, so every fullscreen request is refused
// and the script answers "Yes" to going on windowed. Prints, in KiB, the
// resident size and what is in use in the C heap (mallinfo2) before the first
// switch and after each checkpoint's number of switches, and the peak:
//   rss_0=... heap_0=... rss_50=... heap_50=... ... peak=...
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>

#include "app/app.h"
#include "bench/bench_scene.h"

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in KiB.
long StatusKib(const char* name) {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  const size_t length = std::strlen(name);
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
      kib = std::atol(line + length + 1);
    }
  }
  if (status != nullptr) {
    std::fclose(status);
  }
  return kib;
}

// Bytes in use in the C heap, the blocks malloc maps on their own included:
// glibc moves its threshold for those after the first large free, so
// counting either kind alone would show a jump that is not there.
long HeapKib() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
}

// The main loop's own F1 switch, then 10 frames.
bool SwitchAndSettle() {
  if (!SwitchMode()) {
    return false;
  }
  SettleProgram(10);
  return true;
}

}  // namespace

void PrintFigures(int switches) {
  std::printf("rss_%d=%ld heap_%d=%ld ", switches, StatusKib("VmRSS"), switches, HeapKib());
}

int main(int argc, char** argv) {
  std::vector<int> checkpoints;
  for (int i = 1; i < argc; ++i) {
    checkpoints.push_back(std::atoi(argv[i]));
  }
  if (checkpoints.empty() || !std::is_sorted(checkpoints.begin(), checkpoints.end()) ||
      checkpoints.front() <= 0) {
    std::fprintf(stderr, "usage: bench_memory CHECKPOINT... (rising switch counts)\n");
    return 2;
  }
  InstallBenchSeam(Scenario::MazeFlare);
  if (!OpenBenchWindow()) {
    return 1;
  }
  SettleProgram(100);
  PrintFigures(0);
  int done = 0;
  for (const int checkpoint : checkpoints) {
    for (; done < checkpoint; ++done) {
      if (!SwitchAndSettle()) {
        return 1;
      }
    }
    PrintFigures(checkpoint);
  }
  std::printf("peak=%ld\n", StatusKib("VmHWM"));
  DestroyMainWindow();
  return 0;
}
