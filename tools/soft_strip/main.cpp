// Draws the program's frames, maze off and the camera at its start, while the
// cylinder's tube swings past the light, once with the one-sample flare and
// once with soft occlusion, on a clock that advances 10 ms a frame. Writes the
// frames at the strip's clock readings as 24-bit BMP files.
//
//   soft_strip_frames OUTPUT_DIR      (run from the repository root)
//
// Files: OUTPUT_DIR/<off|on>-<milliseconds>.bmp, 800 x 600. Prints the clock
// readings it wrote, one per line.
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "tools/bmp_writer/back_buffer_bmp.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint32_t kFirstFrame = 8000;  // the tube is still across the light here
constexpr uint32_t kFrameMs = 10;
// The tube opening over the light, the light seen through it, the rim closing in.
const uint32_t kStripClock[] = {8550, 8650, 8750, 9000, 9250, 9350, 9450, 9550, 9650};

uint32_t g_Clock = 0;

// One pass over the strip's span in one mode; false when a file failed.
bool DrawPass(const std::string& directory, bool soft) {
  g_SoftOcclusion = soft;
  g_FlareFade = FlareFade{};
  const uint32_t last = kStripClock[std::size(kStripClock) - 1];
  size_t next = 0;
  for (g_Clock = kFirstFrame; g_Clock <= last; g_Clock += kFrameMs) {
    DrawScene();
    if (g_Clock != kStripClock[next]) {
      continue;
    }
    const std::string name = (soft ? "on-" : "off-") + std::to_string(g_Clock);
    if (!SaveBackBufferBmp(directory + "/" + name + ".bmp", kWidth, kHeight)) {
      return false;
    }
    std::printf("%s %u\n", soft ? "on" : "off", g_Clock);
    ++next;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soft_strip_frames OUTPUT_DIR\n");
    return 2;
  }
  PlatformScript& seam = ScriptedPlatform();
  seam.milliseconds = [] { return g_Clock; };
  seam.messageBox = [](const char* text, const char*, BoxButtons, BoxIcon) {
    std::fprintf(stderr, "%s\n", text);
    return BoxAnswer::No;
  };
  if (!CreateMainWindow("Glarescope", kWidth, kHeight, 32, false)) {
    return 1;
  }
  g_MazeMode = 0;
  const bool written = DrawPass(argv[1], false) && DrawPass(argv[1], true);
  DestroyMainWindow();
  return written ? 0 : 1;
}
