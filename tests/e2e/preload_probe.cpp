// Preloaded into the real program by the end-to-end tests (LD_PRELOAD); the
// program itself knows nothing of it. It does two things:
// - keeps the GL driver libraries loaded to the end. SDL unloads them when it
//   shuts down, before LeakSanitizer looks at exit; their leaks would then show
//   as "unknown module", which no suppression can name.
// - when GLARESCOPE_HEAP_FILE names a file, writes there ten times a second the
//   bytes the program holds in the heap: AddressSanitizer's count of live
//   allocations in the sanitizer build, malloc's bytes in use otherwise. Unlike
//   the resident size, this does not include what the allocator keeps for reuse.
//   In the sanitizer build, creating "<that file>.profile" asks for every live
//   allocation with its call stack on standard error; "<that file>.profiled"
//   appears when they are written.
// - counts the program's buffer swaps, its frames, and writes the count to
//   "<that file>.swaps" with each heap figure; and keeps the count live in
//   "<that file>.frames", an 8-byte native integer in a shared mapping, so
//   that a test reads it at any moment.
// - keeps the tumbling cylinder's last angle (its turn about (0.3, 0, 0), in
//   degrees) live in "<that file>.tumble", a native float in a shared mapping.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/pin_gl_drivers.h"

namespace {

using AllocatedBytes = size_t (*)();

size_t HeapInUse() {
  static const auto sanitizer = reinterpret_cast<AllocatedBytes>(
      dlsym(RTLD_DEFAULT, "__sanitizer_get_current_allocated_bytes"));
  if (sanitizer != nullptr) {
    return sanitizer();
  }
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::atomic<unsigned long> g_Swaps{0};
unsigned long* g_LiveSwaps = nullptr;  // in "<heap file>.frames", shared with readers
uint32_t* g_LiveTumble = nullptr;      // a float's bits, in "<heap file>.tumble"

// A file of `size` bytes mapped shared, for readers to see at any moment; null
// when it cannot be made.
void* MapLiveFile(const std::string& path, size_t size) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    return nullptr;
  }
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return mapped != MAP_FAILED ? mapped : nullptr;
}

// Written to a scratch file and renamed, so a reader never sees half a number.
void WriteFigure(const std::string& path, const std::string& scratch, size_t figure) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%zu\n", figure);
  const int fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    return;
  }
  const bool written = write(fd, text, static_cast<size_t>(length)) == length;
  close(fd);
  if (written) {
    rename(scratch.c_str(), path.c_str());
  }
}

using PrintProfile = void (*)(size_t topPercent, size_t maxContexts);

// Answers a request for the live allocations, when the sanitizer can list them.
void AnswerProfileRequest(const std::string& request, const std::string& answer) {
  static const auto print = reinterpret_cast<PrintProfile>(
      dlsym(RTLD_DEFAULT, "__sanitizer_print_memory_profile"));
  if (print == nullptr || unlink(request.c_str()) != 0) {
    return;
  }
  print(100, 1000000);
  close(open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
}

void ReportHeapForever(std::string path) {
  const std::string scratch = path + ".part";
  for (;;) {
    AnswerProfileRequest(path + ".profile", path + ".profiled");
    WriteFigure(path, scratch, HeapInUse());
    WriteFigure(path + ".swaps", scratch, g_Swaps.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

// Stands in for SDL's buffer swap, which it then calls.
extern "C" void SDL_GL_SwapWindow(void* window) {
  using Swap = void (*)(void*);
  static const auto swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  const unsigned long count = ++g_Swaps;
  if (g_LiveSwaps != nullptr) {
    __atomic_store_n(g_LiveSwaps, count, __ATOMIC_RELAXED);
  }
  swap(window);
}

// Stands in for GL's rotation, which it then calls; the cylinder's tumble is
// the one turn about (0.3, 0, 0).
extern "C" void glRotatef(float angle, float x, float y, float z) {
  using Rotate = void (*)(float, float, float, float);
  static const auto rotate = reinterpret_cast<Rotate>(dlsym(RTLD_NEXT, "glRotatef"));
  if (g_LiveTumble != nullptr && x == 0.3f && y == 0.0f && z == 0.0f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &angle, sizeof bits);
    __atomic_store_n(g_LiveTumble, bits, __ATOMIC_RELAXED);
  }
  rotate(angle, x, y, z);
}

__attribute__((constructor)) static void StartProbe() {
  PinGlDrivers();
  if (const char* path = std::getenv("GLARESCOPE_HEAP_FILE")) {
    g_LiveSwaps = static_cast<unsigned long*>(
        MapLiveFile(std::string(path) + ".frames", sizeof *g_LiveSwaps));
    g_LiveTumble =
        static_cast<uint32_t*>(MapLiveFile(std::string(path) + ".tumble", sizeof *g_LiveTumble));
    std::thread(ReportHeapForever, std::string(path)).detach();
  }
}
