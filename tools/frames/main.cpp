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
//
//   frames lens-views OUTPUT_DIR FILE HEADING PITCH FNUMBER...
//     One frame for each group of four: the lens file as --lens draws it, the
//     camera's heading and pitch in degrees (positive: turned right and down,
//     so the light lies to the left and up), and the full stop nearest
//     FNUMBER, stepped to as keys [ and ] step (0: the f-number the file
//     starts at). Maze off, the cylinder across the middle of the view.
//     Writes OUTPUT_DIR/<n>.bmp, n counting the groups from 0, and prints for
//     each the overlay's LENS line and "LIGHT <x> <y>", the light's pixel in
//     the frame (from its top left).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "app/app.h"
#include "camera/camera.h"
#include "driver/driver.h"
#include "flare/flare_chain.h"
#include "flare/flare_file.h"
#include "flare/lens_chain.h"
#include "flare/lens_watch.h"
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
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfFieldDegrees = 22.5;  // the view's 45-degree vertical field
constexpr int kLensViewArguments = 4;        // FILE HEADING PITCH FNUMBER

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

// The light's pixel (from the top left) for the camera's heading and pitch: the
// light lies straight ahead of the eye's start, the view turned by
// Rx(pitch) Ry(heading).
void PrintLightPixel() {
  const double heading = g_Camera.m_Heading * kPi / 180.0;
  const double pitch = g_Camera.m_Pitch * kPi / 180.0;
  const double x = -std::sin(heading);
  const double y = std::cos(heading) * std::sin(pitch);
  const double depth = std::cos(heading) * std::cos(pitch);
  const double pixelsPerTan = kDriverFrameHeight / 2.0 / std::tan(kHalfFieldDegrees * kPi / 180.0);
  std::printf("LIGHT %.1f %.1f\n", kDriverFrameWidth / 2.0 + pixelsPerTan * x / depth,
              kDriverFrameHeight / 2.0 - pixelsPerTan * y / depth);
}

// Steps the lens in use to the full stop nearest `fnumber` as the keys do:
// wide open, then down while the next stop is nearer.
void StepToStop(double fnumber) {
  double before = 0.0;
  while (LensFNumber() != before) {
    before = LensFNumber();
    OpenUpLens();
  }
  while (true) {
    const double now = LensFNumber();
    StopDownLens();
    const double next = LensFNumber();
    if (next == now || std::fabs(std::log(next / fnumber)) >= std::fabs(std::log(now / fnumber))) {
      if (next != now) {
        OpenUpLens();
      }
      return;
    }
  }
}

bool DrawLensView(const std::string& path, char** view) {
  std::string said;
  if (!ReadLensIntoUse(view[0], &said)) {
    std::fprintf(stderr, "%s\n", said.c_str());
    return false;
  }
  g_Camera.m_Heading = static_cast<float>(std::atof(view[1]));
  g_Camera.m_Pitch = static_cast<float>(std::atof(view[2]));
  const double fnumber = std::atof(view[3]);
  if (fnumber > 0.0) {
    StepToStop(fnumber);
  }
  DrawFrames(kSettleFrames);
  if (!SaveFrame(path)) {
    return false;
  }
  std::printf("LENS %s F/%s GHOSTS %d OF %d\n", LensName(), LensFNumberLabel(),
              LensGhostsDrawn(), LensGhostCount());
  PrintLightPixel();
  return true;
}

bool DrawLensViews(const std::string& directory, int argumentCount, char** arguments) {
  if (!OpenPosedWindow(kCylinderAcrossPose)) {
    return false;
  }
  g_MazeMode = 0;
  for (int i = 0; i < argumentCount / kLensViewArguments; ++i) {
    const std::string path = directory + "/" + std::to_string(i) + ".bmp";
    if (!DrawLensView(path, arguments + i * kLensViewArguments)) {
      return false;
    }
  }
  return true;
}

struct Subcommand {
  const char* name;
  const char* usage;
  int group;  // arguments after OUTPUT_DIR come in groups of this many, one group or
              // more; 0: none
  bool (*draw)(const std::string& directory, int argumentCount, char** arguments);
};

const Subcommand kSubcommands[] = {
    {"soft-strip", "frames soft-strip OUTPUT_DIR", 0, DrawSoftStrip},
    {"flare-presets", "frames flare-presets OUTPUT_DIR FILE...", 1, DrawFlarePresets},
    {"lens-views", "frames lens-views OUTPUT_DIR FILE HEADING PITCH FNUMBER...",
     kLensViewArguments, DrawLensViews},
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
    const int arguments = argc - 3;
    const bool fits = subcommand.group == 0 ? arguments == 0
                                            : arguments > 0 && arguments % subcommand.group == 0;
    if (std::strcmp(argv[1], subcommand.name) == 0 && fits) {
      AnswerBoxesUnattended();
      const bool written = subcommand.draw(argv[2], argc - 3, argv + 3);
      DestroyMainWindow();
      return written ? 0 : 1;
    }
  }
  return PrintUsage();
}
