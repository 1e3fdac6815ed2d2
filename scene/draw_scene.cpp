// One frame, in the order that the flare's tests depend on.
#include <GL/gl.h>

#include "camera/camera.h"
#include "camera/view_projection.h"
#include "flare/lens_chain.h"
#include "maze/maze.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "state/state.h"
#include "text/overlay.h"

namespace {

// 20 units ahead of the eye whatever the camera does, turning 20 degrees a
// second of the scene clock about x and then y (still while paused).
void DrawTumblingCylinder() {
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -20.0f);
  glRotatef(static_cast<float>(SceneMilliseconds(PlatformMilliseconds()) / 50.0), 0.3f, 0.0f,
            0.0f);
  glRotatef(static_cast<float>(SceneMilliseconds(PlatformMilliseconds()) / 50.0), 0.0f, 0.5f,
            0.0f);
  glCallList(g_CylinderList);
  glPopMatrix();
}

}  // namespace

void DrawFlareScene(Camera& camera, void (*drawOccluders)()) {
  glLoadIdentity();
  // The light keeps 50 units ahead of where the camera stood last frame.
  camera.m_LightSourcePos.z = camera.m_Position.z - 50.0f;
  drawOccluders();
}

void ViewAndFlare(Camera& camera) {
  camera.ApplyView();
  RefreshLensChain(camera);    // a lens's ghosts for the light's angle now
  camera.RenderLensFlare();    // tested against last frame's planes
  camera.UpdateFrustumFast();  // this frame's planes, for the next one
}

bool DrawScene() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  if (g_MazeMode) {
    DrawMazeViewports();
  }
  glDisable(GL_TEXTURE_2D);
  RefreshMazeTexture();

  // Its own projection, not the one the maze's last quarter or the window's
  // size left: a square one would stretch the picture 4:3.
  UseFlareProjection();
  DrawFlareScene(g_Camera, DrawTumblingCylinder);
  ViewAndFlare(g_Camera);
  if (g_ShowInfo) {
    DrawInfoOverlay();
  }
  ProcessKeys();  // keys and the mouse act on the next frame
  ProcessPointer();
  return true;
}
