/*
 * Reads and edits maze cells as three bytes each, stored row by row, and puts a scripted clock and
 * pause in place of the platform's. The checks take the image as an argument, so the same ones
 * serve a copy of g_MazeImage and the texture read back from GL. Coordinates are not checked:
 * callers keep x and y from 0 to kMazeSide - 1.
 */
#include "tests/support/maze_support.h"

#include <algorithm>
#include <cstring>

#include "platform/platform_script.h"
#include "state/state.h"
#include "tests/support/gl_readback.h"

MazeImage CopyMazeImage() { return MazeImage(g_MazeImage, g_MazeImage + kMazeImageBytes); }

MazeImage MazeTextureImage() { return ReadTexture(kMazeTextureName).rgb; }

bool IsCarved(const MazeImage& image, int x, int y) {
  return image[(x + kMazeSide * y) * 3] != 0;
}

bool IsCarved(int x, int y) { return IsCarved(CopyMazeImage(), x, y); }

int CarvedCellCount(const MazeImage& image) {
  int count = 0;
  for (int y = 0; y < kMazeSide; ++y) {
    for (int x = 0; x < kMazeSide; ++x) {
      count += IsCarved(image, x, y) ? 1 : 0;
    }
  }
  return count;
}

bool AllRoomsCarved(const MazeImage& image) {
  for (int y = 0; y < kMazeSide; y += 2) {
    for (int x = 0; x < kMazeSide; x += 2) {
      if (!IsCarved(image, x, y)) {
        return false;
      }
    }
  }
  return true;
}

void SetCell(MazeImage& image, int x, int y) {
  std::fill_n(image.begin() + (x + kMazeSide * y) * 3, 3, uint8_t{255});
}

void FillMazeImage(uint8_t value) { std::memset(g_MazeImage, value, kMazeImageBytes); }

MazeSeam::MazeSeam(uint32_t startTick) : tick(startTick) {
  ScriptedPlatform() = PlatformScript{};
  // Both hooks hold a pointer to this seam, so it must stay at one address and the destructor must
  // drop them.
  ScriptedPlatform().tickCount = [this] {
    ++tickReads;
    return tick;
  };
  ScriptedPlatform().sleep = [this](uint32_t milliseconds) {
    sleeps.push_back(milliseconds);
    titlesAtSleep.push_back(PlatformGetWindowTitle(g_hWnd));
  };
}

MazeSeam::~MazeSeam() { ScriptedPlatform() = PlatformScript{}; }
