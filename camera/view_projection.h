// The flare scene's view: a fixed 800 x 600 viewport at the window's lower
// left, seen through a 45-degree perspective of that viewport's own aspect,
// whatever the window's size and whatever the maze pass left in force.
#pragma once

constexpr int kFlareViewWidth = 800;
constexpr int kFlareViewHeight = 600;
constexpr double kFlareFieldDegrees = 45.0;  // vertical
constexpr double kFlareNear = 1.0;
constexpr double kFlareFar = 1000.0;

// The projection's focal length in pixels: half the view's height over the
// tangent of half the vertical field, 300 / tan 22.5 deg = 724.26.
double FlareFocalPixels();

// Sets the flare view's viewport and projection, gluPerspective(45, 800 / 600,
// 1, 1000), and leaves an identity model-view as the current matrix.
void UseFlareProjection();
