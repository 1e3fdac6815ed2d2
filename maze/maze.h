// A random maze carved one step per frame into a 128 x 128 RGB image, and its
// four-viewport view beneath the flare scene.
#pragma once

#include <cstdint>

struct GLUquadric;

constexpr int kMazeSide = 128;
constexpr int kMazeImageBytes = kMazeSide * kMazeSide * 3;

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

extern GLUquadric* g_MazeQuadric;  // the sphere's and the cylinder's; plain memory, kept

// ---- Generator -------------------------------------------------------------

// Makes g_MazeImage if there is none; an existing image is kept. False when
// the memory cannot be had, and then there is still no image.
bool AllocateMazeImage();
// Black image, new viewport colours and a new start room, seeded with the tick
// count. Does nothing without an image.
void ResetMaze();
// The cell becomes white. Cells outside the image are ignored.
void MarkMazeCell(int x, int y);
// The per-frame step, called last by ProcessKeys: keys 5 and Space, the
// angles, the completion check (title and a five-second pause, then a new
// maze), the dead-end jump and one step in one random direction. Without an
// image only key 5 acts; while g_Paused only keys 5 and Space do.
void UpdateMaze();
// Releases g_MazeImage; safe to repeat.
void FreeMazeImage();
// Every maze global back to its start value: no image and no quadric (both
// freed), the walker at (0, 0), black viewports, the angles and the latches
// at 0 and the random generator unseeded.
void ResetMazeState();

// ---- Texture ---------------------------------------------------------------

// The maze's texture object, the same name in every rendering context; the
// first bind in a context creates it (see maze_texture.cpp). Far above the
// handful of names the program generates, and small enough that a driver
// keeping a bitmap of names in use need not grow it much.
constexpr uint32_t kMazeTextureName = 0x10000;

// Binds the maze texture, which creates it in a context that has none yet.
void BindMazeTexture();
// Binds the maze texture and re-specifies it from g_MazeImage: 128 x 128 RGB,
// clamped, linear. Runs every frame, with the mode on or off.
void RefreshMazeTexture();
// Deletes the maze texture of the current context, if there is one.
void DeleteMazeTexture();

// ---- View ------------------------------------------------------------------

// Per context, while the mode is on: keeps or makes the image and starts a
// new maze, specifies the texture, sets the pass's fixed state and keeps or
// makes the quadric.
void InitMazeView();
// The four quarters of the client area: flat, sphere, tilted square and
// cylinder, each tinted with its viewport's colour. Expects cleared buffers
// and 2-D texturing on; leaves texturing on, lighting, light 0 and colour
// material off, the bottom-left quarter's viewport and square perspective,
// and GL_MODELVIEW current. A client under two pixels wide or high gives
// quarters of no size, which draw nothing.
void DrawMazeViewports();
// Releases the image, the quadric and the current context's maze texture.
// Called once at shutdown, while the context is still current.
void ShutdownMazeView();
