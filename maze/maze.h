// A random maze carved one step per frame into a 128 x 128 RGB image, and its
// four-viewport view beneath the flare scene.
#pragma once

#include <cstdint>

constexpr int kMazeSide = 128;
constexpr int kMazeImageBytes = kMazeSide * kMazeSide * 3;

extern int g_MazeMode;             // starts on; key 5 toggles it on release
extern uint8_t* g_MazeImage;       // cell (x, y) at byte (x + 128 y) * 3: red, green, blue
extern int g_MazeX;                // the walker's room: both even, 0 to 126
extern int g_MazeY;
extern uint8_t g_ViewportRed[4];   // each viewport's tint, 128 to 255
extern uint8_t g_ViewportGreen[4];
extern uint8_t g_ViewportBlue[4];
extern float g_AngleX;             // rotation of the maze objects, degrees
extern float g_AngleY;
extern float g_AngleZ;
extern int g_MazeToggleLatch;
extern int g_MazeResetLatch;

// Generator.
void ResetMaze();                 // black image, new colours and start room
void MarkMazeCell(int x, int y);  // the cell becomes white
void UpdateMaze();                // keys 5 and Space, angles, one step
void FreeMazeImage();

// View.
void InitMazeView();        // per context, while the mode is on
void DrawMazeViewports();   // the four quarters
void RefreshMazeTexture();  // re-specifies the maze texture, every frame
