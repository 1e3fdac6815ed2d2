// Heap allocations per frame in the steady state, split by who asked for
// them: the program's own code, which this executable links in statically,
// or the libraries below it (GL, GLU, SDL, libc, Mesa and its LLVM).
//
//   bench_allocations SCENARIO FRAMES [SETTLE]
//
// Every operator new and every malloc, calloc, realloc, memalign,
// posix_memalign and aligned_alloc of the process goes through the counters
// below; the caller's return address tells whose it is. Prints one line:
//   scenario=... own_per_frame=... below_per_frame=... below_bytes_per_frame=...
// and, for each own call site, its offset in this executable (addr2line -f -e).
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/app.h"
#include "bench/bench_scene.h"

extern "C" {
// glibc's own allocator, which the replacements below forward to.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
// The bounds of this executable's code, from the linker.
extern char __executable_start;
extern char etext;
}

namespace {

constexpr int kMaxOwnSites = 8;

std::atomic<bool> g_Counting{false};
std::atomic<long> g_OwnCount{0};
std::atomic<long> g_BelowCount{0};
std::atomic<long> g_BelowBytes{0};
std::atomic<const void*> g_OwnSites[kMaxOwnSites];

bool IsOwnCode(const void* address) {
  const char* code = static_cast<const char*>(address);
  return code >= &__executable_start && code < &etext;
}

void RememberOwnSite(const void* caller) {
  for (auto& site : g_OwnSites) {
    const void* expected = nullptr;
    if (site.load() == caller || site.compare_exchange_strong(expected, caller)) {
      return;
    }
  }
}

void Count(const void* caller, size_t size) {
  if (!g_Counting.load(std::memory_order_relaxed)) {
    return;
  }
  if (IsOwnCode(caller)) {
    ++g_OwnCount;
    RememberOwnSite(caller);
  } else {
    ++g_BelowCount;
    g_BelowBytes += static_cast<long>(size);
  }
}

void* NewOrThrow(const void* caller, size_t size) {
  Count(caller, size);
  void* pointer = __libc_malloc(size != 0 ? size : 1);
  if (pointer == nullptr) {
    throw std::bad_alloc();
  }
  return pointer;
}

void* NewOrNull(const void* caller, size_t size) {
  Count(caller, size);
  return __libc_malloc(size != 0 ? size : 1);
}

}  // namespace

// The replacements: count, then let glibc do the work.
extern "C" {
void* malloc(size_t size) {
  Count(__builtin_return_address(0), size);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count(__builtin_return_address(0), count * size);
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
  Count(__builtin_return_address(0), size);
  return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
  Count(__builtin_return_address(0), size);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count(__builtin_return_address(0), size);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  Count(__builtin_return_address(0), size);
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : ENOMEM;
}
void free(void* pointer) { __libc_free(pointer); }
}

void* operator new(size_t size) { return NewOrThrow(__builtin_return_address(0), size); }
void* operator new[](size_t size) { return NewOrThrow(__builtin_return_address(0), size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return NewOrNull(__builtin_return_address(0), size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return NewOrNull(__builtin_return_address(0), size);
}
void operator delete(void* pointer) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, size_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { __libc_free(pointer); }

int main(int argc, char** argv) {
  Scenario scenario;
  const int frames = argc >= 3 ? std::atoi(argv[2]) : 0;
  const int settle = argc >= 4 ? std::atoi(argv[3]) : 100;
  if (argc < 3 || !ParseScenario(argv[1], &scenario) || frames <= 0 || settle < 0) {
    std::fprintf(stderr, "usage: bench_allocations SCENARIO FRAMES [SETTLE] (the scenarios "
                         "of bench_frames)\n");
    return 2;
  }
  InstallBenchSeam(scenario);
  if (!OpenBenchWindow()) {
    return 1;
  }
  EnterScenario(scenario);
  SettleProgram(settle);

  g_Counting = true;
  DrawProgramFrames(frames);
  g_Counting = false;

  std::printf("scenario=%s own_per_frame=%.4f below_per_frame=%.4f below_bytes_per_frame=%.1f",
              argv[1], static_cast<double>(g_OwnCount) / frames,
              static_cast<double>(g_BelowCount) / frames,
              static_cast<double>(g_BelowBytes) / frames);
  for (auto& site : g_OwnSites) {
    if (site.load() != nullptr) {
      std::printf(" own_site=0x%lx",
                  static_cast<unsigned long>(static_cast<const char*>(site.load()) -
                                             &__executable_start));
    }
  }
  std::printf("\n");
  DestroyMainWindow();
  return 0;
}
