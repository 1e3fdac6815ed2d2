// libFuzzer entry for Zemax files (*.zmx): every input goes through the
// Zemax reader (its UTF-16 decoding included), its checks, the printed TOML
// read back and the ghosts of the lens it reads; a broken result aborts, so
// the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "optics/lens_file.h"
#include "tests/fuzz/lens_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(kMaxLensFileBytes)) {
    return 0;  // the program refuses such a file unread
  }
  const std::string fault = CheckZemaxParse(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Zemax parse fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
