// The maze generator: a walker carves passages between the rooms (the cells
// with both coordinates even), one step per frame, and jumps to a carved room
// when it is stuck.
#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>

#include "maze/maze.h"
#include "platform/platform.h"
#include "state/state.h"

uint8_t* g_MazeImage = nullptr;
int g_MazeX = 0;
int g_MazeY = 0;
uint8_t g_ViewportRed[4] = {};
uint8_t g_ViewportGreen[4] = {};
uint8_t g_ViewportBlue[4] = {};
float g_AngleX = 0.0f;
float g_AngleY = 0.0f;
float g_AngleZ = 0.0f;
int g_MazeToggleLatch = 0;
int g_MazeResetLatch = 0;

namespace {

constexpr int kLastRoom = kMazeSide - 2;  // 126
constexpr int kRoomsPerSide = kMazeSide / 2;
constexpr int kMazeKey = '5';

// Private to the maze, so that equal tick counts give equal mazes whatever
// else in the program draws random numbers.
std::mt19937 g_Random;

const bool kMazeResetAdded = AddStateReset(ResetMazeState);

// A draw from 0 to n - 1.
int Draw(int n) { return static_cast<int>(g_Random() % static_cast<uint32_t>(n)); }

int RandomRoomCoordinate() { return 2 * Draw(kRoomsPerSide); }

uint8_t Red(int x, int y) { return g_MazeImage[(x + kMazeSide * y) * 3]; }

bool IsCarved(int x, int y) { return Red(x, y) != 0; }

bool IsComplete() {
  for (int y = 0; y <= kLastRoom; y += 2) {
    for (int x = 0; x <= kLastRoom; x += 2) {
      if (!IsCarved(x, y)) {
        return false;
      }
    }
  }
  return true;
}

struct Direction {
  int dx;
  int dy;
};

// In the order of the direction draw: +x, +y, -x, -y.
const Direction kDirections[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

// The room two cells away in `d` lies inside the grid and is not carved yet.
bool CanEnter(int x, int y, const Direction& d) {
  const int tx = x + 2 * d.dx;
  const int ty = y + 2 * d.dy;
  return tx >= 0 && tx <= kLastRoom && ty >= 0 && ty <= kLastRoom && !IsCarved(tx, ty);
}

bool IsDeadEnd(int x, int y) {
  for (const Direction& d : kDirections) {
    if (CanEnter(x, y, d)) {
      return false;
    }
  }
  return true;
}

// Draws rooms until one is carved. A dead end has a carved neighbour, so the
// loop ends.
void JumpToCarvedRoom() {
  do {
    g_MazeX = RandomRoomCoordinate();
    g_MazeY = RandomRoomCoordinate();
  } while (!IsCarved(g_MazeX, g_MazeY));
}

// One drawn direction only; a refused direction leaves the walker where it is.
void StepOnce() {
  const Direction& d = kDirections[Draw(4)];
  if (CanEnter(g_MazeX, g_MazeY, d)) {
    MarkMazeCell(g_MazeX + d.dx, g_MazeY + d.dy);
    g_MazeX += 2 * d.dx;
    g_MazeY += 2 * d.dy;
  }
  MarkMazeCell(g_MazeX, g_MazeY);
}

// Key 5 flips the mode at the first call that sees it up after a press.
void HandleToggleKey() {
  if (KeyReleasedAfterPress(kMazeKey, g_MazeToggleLatch)) {
    g_MazeMode = !g_MazeMode;
  }
}

// Space starts one new maze per press.
void HandleResetKey() {
  if (!g_Keys[VK_SPACE]) {
    g_MazeResetLatch = 0;
  } else if (!g_MazeResetLatch) {
    g_MazeResetLatch = 1;
    ResetMaze();
  }
}

void AdvanceAngles() {
  g_AngleX += 30.0f * 0.02f;
  g_AngleY += 30.0f * 0.03f;
  g_AngleZ += 30.0f * 0.015f;
}

// Blocks the program's only thread for the pause, on purpose: the finished
// maze stays on screen under its title.
void AnnounceAndRestart() {
  PlatformSetWindowTitle(g_hWnd, "Tessaly... Maze Complete!");
  PlatformSleep(5000);
  PlatformSetWindowTitle(g_hWnd, "Tessaly... Building Maze!");
  ResetMaze();
}

}  // namespace

bool AllocateMazeImage() {
  if (g_MazeImage == nullptr) {
    g_MazeImage = new (std::nothrow) uint8_t[kMazeImageBytes];
  }
  return g_MazeImage != nullptr;
}

void FreeMazeImage() {
  delete[] g_MazeImage;
  g_MazeImage = nullptr;
}

void ResetMazeState() {
  FreeMazeImage();
  gluDeleteQuadric(g_MazeQuadric);  // plain memory, no context needed
  g_MazeQuadric = nullptr;
  g_MazeX = 0;
  g_MazeY = 0;
  std::fill(std::begin(g_ViewportRed), std::end(g_ViewportRed), uint8_t{0});
  std::fill(std::begin(g_ViewportGreen), std::end(g_ViewportGreen), uint8_t{0});
  std::fill(std::begin(g_ViewportBlue), std::end(g_ViewportBlue), uint8_t{0});
  g_AngleX = 0.0f;
  g_AngleY = 0.0f;
  g_AngleZ = 0.0f;
  g_MazeToggleLatch = 0;
  g_MazeResetLatch = 0;
  g_Random = std::mt19937{};
}

void ResetMaze() {
  if (g_MazeImage == nullptr) {
    return;
  }
  std::memset(g_MazeImage, 0, kMazeImageBytes);
  g_Random.seed(PlatformTickCount());
  for (int i = 0; i < 4; ++i) {
    g_ViewportRed[i] = static_cast<uint8_t>(128 + Draw(128));
    g_ViewportGreen[i] = static_cast<uint8_t>(128 + Draw(128));
    g_ViewportBlue[i] = static_cast<uint8_t>(128 + Draw(128));
  }
  g_MazeX = RandomRoomCoordinate();
  g_MazeY = RandomRoomCoordinate();
}

void MarkMazeCell(int x, int y) {
  if (x < 0 || x >= kMazeSide || y < 0 || y >= kMazeSide) {
    return;
  }
  std::memset(g_MazeImage + (x + kMazeSide * y) * 3, 255, 3);
}

void UpdateMaze() {
  HandleToggleKey();
  if (!g_MazeMode || g_MazeImage == nullptr) {
    return;
  }
  HandleResetKey();
  if (g_Paused) {  // the keys act, the maze and its objects stand still
    return;
  }
  AdvanceAngles();
  if (IsComplete()) {
    AnnounceAndRestart();
  }
  if (IsDeadEnd(g_MazeX, g_MazeY)) {
    JumpToCarvedRoom();
  }
  StepOnce();
}
