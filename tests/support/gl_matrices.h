// Test support: the projections the GL tests draw and measure under.
#pragma once

#include <functional>

// An identity projection matrix times what `projection` multiplies onto it
// (gluPerspective, glOrtho, glFrustum), then an identity model-view as the
// current matrix.
void UseProjection(const std::function<void()>& projection);

// The program window's projection: an 800 x 600 viewport, 45 degrees at an
// aspect of 800 / 600 from 1 to 1000, and an identity model-view.
void UseWindowProjection();
