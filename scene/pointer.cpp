// The mouse: dragging with the left button turns the view so that the point
// under the pointer stays under it; the wheel steps the lens's f-number.
#include <cmath>

#include "camera/camera.h"
#include "camera/view_drag.h"
#include "camera/view_projection.h"
#include "flare/lens_chain.h"
#include "scene/scene.h"
#include "state/state.h"

bool g_Dragging = false;
int g_DragX = 0;
int g_DragY = 0;

namespace {

// A pointer position (client pixels from the top left, y down) as an offset
// from the flare view's centre, y up, at the middle of the pixel. The view is
// the client area's lower-left 800 x 600.
ViewOffset ViewOffsetOf(int x, int y) {
  int width = 0;
  int height = 0;
  PlatformGetClientSize(g_hWnd, &width, &height);
  return {x + 0.5 - kFlareViewWidth / 2.0, (height - y - 0.5) - kFlareViewHeight / 2.0};
}

// Turns the view by the pointer's motion since the last frame while the left
// button is held; a drag starts where the button went down, even when the
// pointer moved on before the frame that sees the press.
void DragCamera() {
  const bool pressed = g_Pointer.pressPending;
  g_Pointer.pressPending = false;
  if (!g_Pointer.leftHeld) {
    g_Dragging = false;
    return;
  }
  if (pressed) {
    g_Dragging = true;
    g_DragX = g_Pointer.pressX;
    g_DragY = g_Pointer.pressY;
  }
  if (g_Dragging && (g_Pointer.x != g_DragX || g_Pointer.y != g_DragY)) {
    const ViewAngles start = {g_Camera.m_Heading, g_Camera.m_Pitch};
    const ViewAngles turned = DragView(start, ViewOffsetOf(g_DragX, g_DragY),
                                       ViewOffsetOf(g_Pointer.x, g_Pointer.y), FlareFocalPixels());
    // Within a half-turn either way, as the keys keep them within a turn.
    g_Camera.m_Heading = static_cast<float>(std::remainder(turned.heading, 360.0));
    g_Camera.m_Pitch = static_cast<float>(std::remainder(turned.pitch, 360.0));
  }
  g_Dragging = true;
  g_DragX = g_Pointer.x;
  g_DragY = g_Pointer.y;
}

// A notch away from the user opens the lens up a full stop, one towards the
// user stops it down, as [ and ] do.
void StepLensByWheel() {
  for (; g_Pointer.wheelNotches > 0; --g_Pointer.wheelNotches) {
    OpenUpLens();
  }
  for (; g_Pointer.wheelNotches < 0; ++g_Pointer.wheelNotches) {
    StopDownLens();
  }
}

}  // namespace

void ProcessPointer() {
  DragCamera();
  StepLensByWheel();
}

void ResetPointerDrag() {
  g_Dragging = false;
  g_DragX = 0;
  g_DragY = 0;
}
