// Draws one frame of the program with a lens's flare: maze off, the camera
// turned by the given heading and pitch (degrees) so that the light lies off
// the middle of the view, the lens stopped down (or opened up, for a negative
// count) by full stops with the program's own keys, the clock where the
// cylinder lies clear of the light.
//
//   lens_frame OUTPUT.bmp LENS_FILE HEADING PITCH [STOPS]   (from the repository root)
//
// Writes OUTPUT.bmp, 800 x 600; prints the overlay's LENS line on standard output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "camera/camera.h"
#include "flare/lens_chain.h"
#include "flare/lens_watch.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "tools/bmp_writer/back_buffer_bmp.h"

namespace {

constexpr uint32_t kClock = 4500;  // the cylinder lies along x, below the light's image
constexpr int kSettleFrames = 3;   // the frustum planes catch up

// A press and a release of `key`, one frame each, as a user's.
void TapKey(int key) {
  g_Keys[key] = true;
  DrawScene();
  g_Keys[key] = false;
  DrawScene();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: lens_frame OUTPUT.bmp LENS_FILE HEADING PITCH [STOPS]\n");
    return 2;
  }
  std::string error;
  if (!ReadLensIntoUse(argv[2], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ScriptedPlatform().milliseconds = [] { return kClock; };
  if (!CreateMainWindow("Glarescope", 800, 600, 32, false)) {
    return 1;
  }
  g_MazeMode = 0;
  g_Camera.m_Heading = static_cast<float>(std::atof(argv[3]));
  g_Camera.m_Pitch = static_cast<float>(std::atof(argv[4]));
  const int stops = argc > 5 ? std::atoi(argv[5]) : 0;
  for (int i = 0; i < std::abs(stops); ++i) {
    TapKey(stops > 0 ? VK_OEM_4 : VK_OEM_6);
  }
  for (int frame = 0; frame < kSettleFrames; ++frame) {
    DrawScene();
  }
  const bool written = SaveBackBufferBmp(argv[1], 800, 600);
  std::printf("LENS %s F/%s GHOSTS %d OF %d\n", LensName(), LensFNumberLabel(), LensGhostsDrawn(),
              LensGhostCount());
  DestroyMainWindow();
  return written ? 0 : 1;
}
