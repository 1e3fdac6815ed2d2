// Preloaded (LD_PRELOAD) into a program whose start-up is measured; the
// program knows nothing of it. At the program's first SDL_GL_SwapWindow it
// lets the swap happen, then prints on standard output
//   first_frame_ns=... cpu_ns=... peak_kib=... clear_ns=... clear_cpu_ns=...
// (CLOCK_MONOTONIC, which every process shares; the CPU time of all the
// process's threads so far; the peak resident size, VmHWM; the same two
// clocks at the program's first glClear, where both programs' first frame
// begins, 0 when it made none) and ends the process at once, so that nothing
// after the first frame is counted.
// With BENCH_FIRST_SWAP=quit it sends the process a SIGTERM instead and lets
// it go on, so that it ends as it would for a user: a warm-up run, after which
// the GL driver's shader cache holds what the first frame compiles (a process
// ended at once loses what the cache had not written yet).
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

struct SDL_Window;

namespace {

long long Nanoseconds(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The VmHWM line of /proc/self/status, in KiB; -1 when it cannot be read.
long PeakResidentKib() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) {
      kib = std::atol(line + 6);
    }
  }
  if (status != nullptr) {
    std::fclose(status);
  }
  return kib;
}

long long g_ClearNs = 0;
long long g_ClearCpuNs = 0;

}  // namespace

extern "C" void glClear(unsigned int mask) {
  using Clear = void (*)(unsigned int);
  static const auto real = reinterpret_cast<Clear>(dlsym(RTLD_NEXT, "glClear"));
  if (g_ClearNs == 0) {
    g_ClearNs = Nanoseconds(CLOCK_MONOTONIC);
    g_ClearCpuNs = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  }
  real(mask);
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static bool swapped_once = false;
  real(window);
  if (swapped_once) {
    return;
  }
  swapped_once = true;
  const long long swapped = Nanoseconds(CLOCK_MONOTONIC);
  const long long cpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  char text[192];
  const int length = std::snprintf(
      text, sizeof text, "first_frame_ns=%lld cpu_ns=%lld peak_kib=%ld clear_ns=%lld clear_cpu_ns=%lld\n",
      swapped, cpu, PeakResidentKib(), g_ClearNs, g_ClearCpuNs);
  const ssize_t written = write(STDOUT_FILENO, text, static_cast<size_t>(length));
  const char* then = std::getenv("BENCH_FIRST_SWAP");
  if (then != nullptr && std::strcmp(then, "quit") == 0) {
    std::raise(SIGTERM);
    return;
  }
  _exit(written == length ? 0 : 1);
}
