// The diagnostic overlay: camera and flare vectors, both matrices, the frustum
// planes and the frame rate, in white over the scene.
#pragma once

#include <cstdint>

extern int32_t g_FpsFrameCount;  // overlay frames in the current window
extern float g_Fps;              // the last measured rate

// Prints the twenty-four lines with g_Font and counts the frame.
void DrawInfoOverlay();
