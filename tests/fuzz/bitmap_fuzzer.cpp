// libFuzzer entry: every input goes through the in-memory bitmap decoder;
// a broken result aborts, so the fuzzer keeps the input as a crash file.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/bitmap_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = CheckBitmapDecode(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "bitmap decoder: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
