// The scene's globals and their reset. The font and the camera are defined
// together so that the font is constructed before the camera and destroyed
// after it.
#include <GL/glu.h>

#include "camera/camera.h"
#include "scene/scene.h"
#include "state/state.h"
#include "text/bitmap_font.h"

BitmapFont g_Font;
Camera g_Camera;

uint32_t g_CylinderList = 0;
GLUquadric* g_CylinderQuadric = nullptr;
bool g_ShowInfo = false;
bool g_SoftOcclusionLatch = false;
bool g_PauseLatch = false;
bool g_LensStepLatch = false;
bool g_ScreenshotLatch = false;
bool g_StopDownLatch = false;
bool g_OpenUpLatch = false;
bool g_ExposureModeLatch = false;
bool g_DarkenLatch = false;
bool g_BrightenLatch = false;

void ResetSceneState() {
  g_Font = BitmapFont{};
  g_Camera = Camera{};
  g_CylinderList = 0;
  gluDeleteQuadric(g_CylinderQuadric);  // plain memory, no context needed
  g_CylinderQuadric = nullptr;
  g_ShowInfo = false;
  ResetKeyLatches();
  ResetPointerDrag();
}

namespace {

const bool kSceneResetAdded = AddStateReset(ResetSceneState);

}  // namespace
