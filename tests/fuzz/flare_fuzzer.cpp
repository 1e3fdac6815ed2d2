// libFuzzer entry for flare files: every input goes through the parser and
// its checks; a broken result aborts, so the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "flare/flare_file.h"
#include "tests/fuzz/flare_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(kMaxFlareFileBytes)) {
    return 0;  // the program refuses such a file unread
  }
  const std::string fault = CheckFlareParse(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "flare parse fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
