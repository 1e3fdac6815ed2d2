// Draws the program's frames behind README's pictures, through the headless
// driver, and writes them as 24-bit 800 x 600 BMP files (run from the
// repository root, on SDL's offscreen driver):
//
//   frames soft-strip OUTPUT_DIR
//     Maze off, the camera at its start, the cylinder's tube swinging past the
//     light on a clock that advances 10 ms a frame, once with the one-sample
//     flare and once with soft occlusion. Writes OUTPUT_DIR/<off|on>-<ms>.bmp
//     at the strip's clock readings and prints "<off|on> <ms>" for each.
//
//   frames flare-presets OUTPUT_DIR FILE...
//     One frame for each flare file: maze off, the camera turned right and up
//     with the program's own keys so that the chain spreads across the view.
//     Writes OUTPUT_DIR/<n>.bmp, n counting the files from 0.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "app/app.h"
#include "driver/driver.h"
#include "flare/flare_chain.h"
#include "flare/flare_file.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"

namespace {

constexpr uint32_t kStripFirstFrame = 8000;  // the tube is still across the light here
constexpr uint32_t kStripFrameMs = 10;
// The tube opening over the light, the light seen through it, the rim closing in.
const uint32_t kStripClock[] = {8550, 8650, 8750, 9000, 9250, 9350, 9450, 9550, 9650};

constexpr int kTurnFrames = 60;   // 12 degrees to the right
constexpr int kPitchFrames = 40;  // 8 degrees up
constexpr int kSettleFrames = 3;  // the frustum planes catch up

// One pass over the strip's span in one mode; false when a file failed.
bool DrawStripPass(const std::string& directory, bool soft) {
  g_SoftOcclusion = soft;
  g_FlareFade = FlareFade{};
  const uint32_t last = kStripClock[std::size(kStripClock) - 1];
  size_t next = 0;
  for (uint32_t clock = kStripFirstFrame; clock <= last; clock += kStripFrameMs) {
    SetDriverClock(clock);
    DrawFrames(1);
    if (clock != kStripClock[next]) {
      continue;
    }
    const std::string name = (soft ? "on-" : "off-") + std::to_string(clock);
    if (!SaveFrame(directory + "/" + name + ".bmp")) {
      return false;
    }
    std::printf("%s %u\n", soft ? "on" : "off", clock);
    ++next;
  }
  return true;
}

bool DrawSoftStrip(const std::string& directory, int, char**) {
  if (!OpenPosedWindow(kStartUpPose)) {
    return false;
  }
  g_MazeMode = 0;
  return DrawStripPass(directory, false) && DrawStripPass(directory, true);
}

bool DrawFlarePresets(const std::string& directory, int fileCount, char** files) {
  if (!OpenPosedWindow(kCylinderAcrossPose)) {
    return false;
  }
  g_MazeMode = 0;
  HoldKey('D', kTurnFrames);
  HoldKey('W', kPitchFrames);
  for (int i = 0; i < fileCount; ++i) {
    std::string error;
    if (!ReadFlareFile(files[i], &g_FlareChain, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    DrawFrames(kSettleFrames);
    if (!SaveFrame(directory + "/" + std::to_string(i) + ".bmp")) {
      return false;
    }
  }
  return true;
}

struct Subcommand {
  const char* name;
  const char* usage;
  bool takesFiles;  // one file or more after OUTPUT_DIR, else none
  bool (*draw)(const std::string& directory, int fileCount, char** files);
};

const Subcommand kSubcommands[] = {
    {"soft-strip", "frames soft-strip OUTPUT_DIR", false, DrawSoftStrip},
    {"flare-presets", "frames flare-presets OUTPUT_DIR FILE...", true, DrawFlarePresets},
};

int PrintUsage() {
  for (const Subcommand& subcommand : kSubcommands) {
    std::fprintf(stderr, "usage: %s\n", subcommand.usage);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    return PrintUsage();
  }
  for (const Subcommand& subcommand : kSubcommands) {
    if (std::strcmp(argv[1], subcommand.name) == 0 && subcommand.takesFiles == (argc > 3)) {
      AnswerBoxesUnattended();
      const bool written = subcommand.draw(argv[2], argc - 3, argv + 3);
      DestroyMainWindow();
      return written ? 0 : 1;
    }
  }
  return PrintUsage();
}
