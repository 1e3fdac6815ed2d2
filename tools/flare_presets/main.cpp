// Draws one frame of the program for each flare file given: maze off, the
// camera turned right and up with the program's own keys so that the chain
// spreads across the view, the clock where the cylinder lies clear of the light.
//
//   flare_preset_frames OUTPUT_DIR FILE...      (run from the repository root)
//
// Files: OUTPUT_DIR/<n>.bmp, 800 x 600, n counting the files from 0.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "flare/flare_chain.h"
#include "flare/flare_file.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "tools/bmp_writer/back_buffer_bmp.h"

namespace {

constexpr uint32_t kClock = 4500;  // the cylinder lies along x, below the light's image
constexpr int kTurnFrames = 60;    // 12 degrees to the right
constexpr int kPitchFrames = 40;   // 8 degrees up
constexpr int kSettleFrames = 3;   // the frustum planes catch up

void DrawFramesWithKey(int key, int frames) {
  g_Keys[key] = true;
  for (int i = 0; i < frames; ++i) {
    DrawScene();
  }
  g_Keys[key] = false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: flare_preset_frames OUTPUT_DIR FILE...\n");
    return 2;
  }
  ScriptedPlatform().milliseconds = [] { return kClock; };
  if (!CreateMainWindow("Glarescope", 800, 600, 32, false)) {
    return 1;
  }
  g_MazeMode = 0;
  DrawFramesWithKey('D', kTurnFrames);
  DrawFramesWithKey('W', kPitchFrames);
  bool written = true;
  for (int i = 2; i < argc && written; ++i) {
    std::string error;
    if (!ReadFlareFile(argv[i], &g_FlareChain, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      written = false;
      break;
    }
    for (int frame = 0; frame < kSettleFrames; ++frame) {
      DrawScene();
    }
    written = SaveBackBufferBmp(std::string(argv[1]) + "/" + std::to_string(i - 2) + ".bmp", 800,
                                600);
  }
  DestroyMainWindow();
  return written ? 0 : 1;
}
