// The fuzzer's seeds and every crash file it has found so far, replayed through
// the fuzzer's own check; the inputs committed are named here (kSeeds,
// kCrashFiles), so that a lost one fails the replay. The seeds, one valid file of each kind, must also
// decode to the picture tests/fuzz/make_seeds.py made them of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/fuzz/bitmap_fuzz_check.h"

namespace {

namespace fs = std::filesystem;

const char kSeedDir[] = "tests/fuzz/seeds";
const char kCrashDir[] = "tests/fuzz/crashes";

const char* const kCrashFiles[] = {"oom-ac66b18fae12e1bcc00876b9c7065f5b13d897b8"};

struct SeedCase {
  const char* file;
  int colours;
};

const SeedCase kSeeds[] = {
    {"palette1.bmp", 2},       {"palette4.bmp", 8},         {"palette8.bmp", 8},
    {"os2-palette4.bmp", 8},   {"rle4.bmp", 8},             {"rle8.bmp", 8},
    {"rgb555.bmp", 8},         {"rgb565-bitfields.bmp", 8}, {"rgb24.bmp", 8},
    {"rgb24-top-down.bmp", 8}, {"rgb32.bmp", 8},            {"rgb32-bitfields.bmp", 8},
    {"abgr32-v4.bmp", 8},
};

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of a directory in name order, without its notes (*.md).
std::vector<fs::path> InputsIn(const char* dir) {
  std::vector<fs::path> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() != ".md") {
      inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

// The fuzzer's check, then the file loader against the memory decoder: one
// core behind both, so the same answer and the same pixels.
void Replay(const fs::path& path) {
  SCOPED_TRACE(path.string());
  std::fprintf(stderr, "replaying %s\n", path.c_str());  // named even if it crashes
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  EXPECT_EQ(CheckBitmapDecode(bytes.data(), bytes.size()).fault, "");
  Bitmap fromFile;
  Bitmap fromMemory;
  EXPECT_EQ(PlatformLoadBitmap(path.c_str(), &fromFile),
            PlatformDecodeBitmap(bytes.data(), bytes.size(), &fromMemory));
  EXPECT_EQ(fromFile.width, fromMemory.width);
  EXPECT_EQ(fromFile.height, fromMemory.height);
  EXPECT_TRUE(fromFile.pixels == fromMemory.pixels);
}

// Each committed name must be among `inputs`.
void ExpectCommittedPresent(const std::vector<fs::path>& inputs, const char* dir,
                            const std::vector<std::string>& committed) {
  for (const std::string& name : committed) {
    const bool present = std::any_of(inputs.begin(), inputs.end(), [&name](const fs::path& p) {
      return p.filename() == name;
    });
    EXPECT_TRUE(present) << dir << "/" << name << " is missing";
  }
}

TEST(BitmapFuzzReplay, SeedsPassTheFuzzCheck) {
  const std::vector<fs::path> seeds = InputsIn(kSeedDir);
  std::vector<std::string> committed;
  for (const SeedCase& seed : kSeeds) {
    committed.push_back(seed.file);
  }
  ExpectCommittedPresent(seeds, kSeedDir, committed);
  for (const fs::path& seed : seeds) {
    Replay(seed);
  }
}

TEST(BitmapFuzzReplay, CrashFilesPassTheFuzzCheck) {
  const std::vector<fs::path> crashes = InputsIn(kCrashDir);
  ExpectCommittedPresent(crashes, kCrashDir, {std::begin(kCrashFiles), std::end(kCrashFiles)});
  for (const fs::path& crash : crashes) {
    Replay(crash);
  }
}

// The seeds' picture, 7 x 3, bottom-up BGR with padded rows: colour index
// (x / 2 + 3 * y) % colours of the corners of the RGB cube, y from the top.
std::vector<uint8_t> SeedPicture(int colours) {
  constexpr int kWidth = 7;
  constexpr int kHeight = 3;
  constexpr size_t kRowBytes = PaddedRowSize(kWidth);
  std::vector<uint8_t> pixels(kRowBytes * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int corner = (x / 2 + 3 * y) % colours;
      uint8_t* bgr = &pixels[static_cast<size_t>(kHeight - 1 - y) * kRowBytes + static_cast<size_t>(x) * 3];
      bgr[0] = (corner & 1) ? 0xFF : 0;
      bgr[1] = (corner & 2) ? 0xFF : 0;
      bgr[2] = (corner & 4) ? 0xFF : 0;
    }
  }
  return pixels;
}

TEST(BitmapFuzzSeeds, EveryKindDecodesToItsPicture) {
  for (const SeedCase& seed : kSeeds) {
    SCOPED_TRACE(seed.file);
    const std::vector<uint8_t> bytes = ReadWholeFile(fs::path(kSeedDir) / seed.file);
    Bitmap bitmap;
    ASSERT_TRUE(PlatformDecodeBitmap(bytes.data(), bytes.size(), &bitmap));
    EXPECT_EQ(bitmap.width, 7);
    EXPECT_EQ(bitmap.height, 3);
    EXPECT_EQ(bitmap.pixels, SeedPicture(seed.colours));
  }
}

}  // namespace
