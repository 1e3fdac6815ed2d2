// libFuzzer entry: every input goes through the in-memory bitmap decoder;
// a broken result aborts, so the fuzzer keeps the input as a crash file.
//
// SDL's loader is a system library without coverage hooks, so the fuzzer sees
// only our header checks and would drop most seeds as adding nothing. Extra
// counters tell it about the kind of file (header size, bits per pixel,
// compression, row order) and the outcome, and the size of what decoded.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "tests/fuzz/bitmap_fuzz_check.h"

namespace {

constexpr int kHeaderSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
constexpr int kBitDepths[] = {1, 2, 4, 8, 16, 24, 32};
constexpr int kCompressions = 7;  // none, RLE8, RLE4, bitfields, JPEG, PNG, alpha bitfields
constexpr int kHeaderClasses = static_cast<int>(std::size(kHeaderSizes)) + 1;  // + any other
constexpr int kDepthClasses = static_cast<int>(std::size(kBitDepths)) + 1;
constexpr int kKinds = kHeaderClasses * kDepthClasses * (kCompressions + 1) * 2;
constexpr int kSideClasses = 15;  // log2 of 1..16384

__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t g_KindOutcome[kKinds * 2];
__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t g_DecodedSides[kSideClasses *
                                                                                    kSideClasses];

uint32_t ReadLe(const uint8_t* bytes, size_t size, size_t offset, size_t count) {
  uint32_t value = 0;
  for (size_t i = count; i-- > 0;) {
    value = (value << 8) | (offset + i < size ? bytes[offset + i] : 0);
  }
  return value;
}

template <size_t N>
int ClassOf(const int (&values)[N], uint32_t value) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<uint32_t>(values[i]) == value) {
      return static_cast<int>(i);
    }
  }
  return static_cast<int>(N);
}

int KindOf(const uint8_t* bytes, size_t size) {
  const uint32_t infoSize = ReadLe(bytes, size, 14, 4);
  const bool core = infoSize == 12;
  const int header = ClassOf(kHeaderSizes, infoSize);
  const int depth = ClassOf(kBitDepths, ReadLe(bytes, size, core ? 24 : 28, 2));
  const uint32_t compressionField = core ? 0 : ReadLe(bytes, size, 30, 4);
  const int compression = compressionField < kCompressions ? static_cast<int>(compressionField) : kCompressions;
  const bool topDown = !core && (ReadLe(bytes, size, 22, 4) >> 31) != 0;
  return ((header * kDepthClasses + depth) * (kCompressions + 1) + compression) * 2 + topDown;
}

int SideClass(int side) {
  int bits = 0;
  while (bits + 1 < kSideClasses && (side >> (bits + 1)) != 0) {
    ++bits;
  }
  return bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DecodeCheck check = CheckBitmapDecode(data, size);
  if (!check.fault.empty()) {
    std::fprintf(stderr, "bitmap decoder: %s\n", check.fault.c_str());
    std::abort();
  }
  ++g_KindOutcome[KindOf(data, size) * 2 + check.decoded];
  if (check.decoded) {
    ++g_DecodedSides[SideClass(check.width) * kSideClasses + SideClass(check.height)];
  }
  return 0;
}
