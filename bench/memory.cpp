// Peak resident size and its growth over repeated F1 switches.
//
//   bench_memory SWITCHES
//
// Opens the program's window and settles, then makes SWITCHES switches with
// the main loop's own F1 switch and draws 10 frames after each. The
// display offers no 800 x 600 mode, so every fullscreen request is refused
// and the seam answers "Yes" to going on windowed. Prints, in KiB:
//   rss_before=... rss_after_first=... rss_after=... peak=...
//   heap_before=... heap_after=...   (in use in the C heap, mallinfo2)
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

int main(int argc, char** argv) {
  const int switches = argc >= 2 ? std::atoi(argv[1]) : 0;
  if (switches <= 0) {
    std::fprintf(stderr, "usage: bench_memory SWITCHES\n");
    return 2;
  }
  InstallBenchSeam(Scenario::MazeFlare);
  if (!OpenProgramWindow()) {
    return 1;
  }
  SettleProgram(100);
  const long rssBefore = StatusKib("VmRSS");
  const long heapBefore = HeapKib();
  long rssAfterFirst = 0;
  for (int i = 0; i < switches; ++i) {
    if (!SwitchAndSettle()) {
      return 1;
    }
    if (i == 0) {
      rssAfterFirst = StatusKib("VmRSS");
    }
  }
  std::printf("rss_before=%ld rss_after_first=%ld rss_after=%ld peak=%ld heap_before=%ld "
              "heap_after=%ld\n",
              rssBefore, rssAfterFirst, StatusKib("VmRSS"), StatusKib("VmHWM"), heapBefore,
              HeapKib());
  DestroyMainWindow();
  return 0;
}
