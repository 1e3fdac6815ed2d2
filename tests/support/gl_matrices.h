// Test support: the projections the GL tests draw and measure under, and the
// matrices GL holds.
#pragma once

#include <array>
#include <functional>

// An identity projection matrix times what `projection` multiplies onto it
// (gluPerspective, glOrtho, glFrustum), then an identity model-view as the
// current matrix.
void UseProjection(const std::function<void()>& projection);

// The program window's projection: an 800 x 600 viewport, 45 degrees at an
// aspect of 800 / 600 from 1 to 1000, and an identity model-view.
void UseWindowProjection();

// An 800 x 600 viewport and glOrtho(0, 800, 0, 600, -1, 1): a point's x and y
// are its window coordinates. Identity model-view.
void UsePixelProjection();

// A matrix of GL state (glGetDoublev), column after column, e.g.
// ReadMatrix(GL_PROJECTION_MATRIX).
using GlMatrix = std::array<double, 16>;
GlMatrix ReadMatrix(unsigned name);

// The maze pass's projection is current: 45 degrees at an aspect of 1 from
// 0.1 to 500, in a bottom-left viewport of w x h.
void ExpectSquarePerspectiveIn(int w, int h);
// The flare scene's projection is current, whatever the maze pass or the
// window's size left: 45 degrees at an aspect of 800 / 600 from 1 to 1000, in
// the bottom-left 800 x 600 viewport.
void ExpectFlarePerspective();
