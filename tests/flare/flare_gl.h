// Test helpers for the flare: small sprite textures, GL's feedback of what a
// drawing call sends to the rasteriser, and a frame in the program's order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "camera/window_projection.h"
#include "flare/flare_textures.h"
#include "scene/scene.h"
#include "tests/support/points.h"

// A square RGB texture, bright in the middle and black at the rim, of one tint.
GLTextureName MakeSpotTexture(float red, float green, float blue);

// One sprite as the rasteriser receives it: the two triangles of its strip.
struct ScreenSprite {
  float left, right, bottom, top;  // window coordinates of the vertices
  float centreX, centreY;
  float red, green, blue, alpha;
  // The texture coordinate at the lower-left and at the upper-right vertex.
  float sLowerLeft, tLowerLeft, sUpperRight, tUpperRight;
  bool axisAligned;  // the four vertices form an axis-aligned rectangle
};

// The flare tests' starting state: the program window's projection, a black
// clear colour, the depth test on with GL_LEQUAL, heading and pitch steps of
// one degree, and a white spot texture for each of the four sprites.
void UseFlareTestState(Camera& camera);

// Runs `draw` in GL feedback mode and groups the triangles it sends in pairs,
// one pair per sprite. Nothing reaches the frame buffer meanwhile.
std::vector<ScreenSprite> CaptureSprites(const std::function<void()>& draw);

// The window position of a world point under the matrices GL holds now, by
// the program's own ProjectToWindow; a point without one fails the test.
WindowPosition Project(const Point3& p);

// The frame's flare steps, the program's own DrawFlareScene and ViewAndFlare
// (scene/scene.h), with `scene` as the occluders.
using OccluderDrawing = void (*)();
inline void NoOccluders() {}
void FlareFrame(Camera& camera, OccluderDrawing scene = NoOccluders);
// A 20 x 20 wall 20 units ahead, across the view axis, for `scene`: it hides
// the light 50 units ahead.
void DrawWallAhead();
// A cleared frame's scene part, then its camera part in feedback mode: the
// sprites the flare would draw.
std::vector<ScreenSprite> CaptureFlareFrame(Camera& camera, OccluderDrawing scene = NoOccluders);

// Saves the back buffer (its viewport) as <name>.bmp in the test pictures' folder.
void DumpBackBuffer(const std::string& name);
