// Test support for the maze: reading the maze image and the maze texture, and
// driving the generator with an injected tick count and pause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maze/maze.h"

// RGB bytes of kMazeSide x kMazeSide cells, as g_MazeImage holds them.
using MazeImage = std::vector<uint8_t>;

MazeImage CopyMazeImage();
// The maze texture's image as GL holds it now (binds kMazeTextureName).
MazeImage MazeTextureImage();
// A cell is carved when its red byte is not 0.
bool IsCarved(const MazeImage& image, int x, int y);
bool IsCarved(int x, int y);  // in g_MazeImage
int CarvedCellCount(const MazeImage& image);
// Every room (both coordinates even) carved.
bool AllRoomsCarved(const MazeImage& image);
void SetCell(MazeImage& image, int x, int y);
void FillMazeImage(uint8_t value);

// Replaces the tick count and the pause, and counts both; the script is at
// its defaults again when the seam goes.
class MazeSeam {
 public:
  explicit MazeSeam(uint32_t tick = 1000);
  ~MazeSeam();
  MazeSeam(const MazeSeam&) = delete;
  MazeSeam& operator=(const MazeSeam&) = delete;

  uint32_t tick = 0;
  int tickReads = 0;                 // one per ResetMaze
  std::vector<uint32_t> sleeps;      // the pauses asked for
  std::vector<std::string> titlesAtSleep;  // the window title during each pause
};
