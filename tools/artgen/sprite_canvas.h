#pragma once

#include <functional>

#include "picture.h"

// A linear colour, each channel 0 (black) to 1 (full); larger values clip.
struct Colour {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

// The colour of a sprite at a point given in sprite coordinates: x and y run
// from -1 to 1 between the edges of the square, y upwards, (0, 0) the centre.
using SpriteShader = std::function<Colour(double x, double y)>;

// Returns a size x size picture of the shader, each pixel the mean of a
// 4 x 4 grid of samples so that thin features are antialiased.
Picture RenderSprite(int size, const SpriteShader& shader);

// 0 below edge0, 1 above edge1, a smooth cubic step between them.
double SmoothStep(double edge0, double edge1, double value);

// 1 up to radius `start`, 0 from radius `end` outwards, smooth between: keeps
// a sprite black well before the border of its square.
double FadeOut(double radius, double start, double end);

// A grey colour of the given level.
Colour Grey(double level);
