// The set-up of each new rendering context: fixed state, the font, the camera's
// start values, the flare's art textures and the tumbling cylinder's display
// list.
#include <GL/gl.h>
#include <GL/glu.h>

#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "maze/maze.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "state/state.h"
#include "text/bitmap_font.h"

namespace {

void ShowArtError(const char* text) {
  PlatformMessageBox(text, "Error", BoxButtons::Ok, BoxIcon::None);
}

void SetFixedState() {
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// Without its image the font stays unbuilt and the overlay shows no text.
void LoadFont() {
  uint32_t texture = 0;
  if (!LoadBitmapTexture("Art/Font.bmp", texture)) {
    ShowArtError("Failed to load font texture.");
    return;
  }
  g_Font.SetFontTexture(texture);
  g_Font.SetScreenSize(1024, 768);
  g_Font.BuildFont(1.0f);
}

// The art files in the table's order, the first that fails ending the set-up.
// The generated pictures are made when a sprite first draws them: the names
// an earlier context gave them are forgotten.
bool LoadFlareTextures() {
  ForgetGeneratedFlareTextures();
  for (const FlareTextureKind& kind : kFlareTextures) {
    if (kind.artPath != nullptr &&
        !LoadBitmapTexture(kind.artPath, FlareTextureGlName(kind.texture))) {
      ShowArtError(kind.failure);
      return false;
    }
  }
  return true;
}

// A blue, lit cylinder of radius 0.5 and length 4 centred on the list's origin.
// Lighting is off again after every call of the list.
void BuildCylinderList() {
  g_CylinderList = glGenLists(1);
  // The quadric of an earlier context is plain memory; release it, not leak it.
  gluDeleteQuadric(g_CylinderQuadric);
  g_CylinderQuadric = gluNewQuadric();
  gluQuadricDrawStyle(g_CylinderQuadric, GLU_FILL);
  gluQuadricNormals(g_CylinderQuadric, GLU_SMOOTH);
  glNewList(g_CylinderList, GL_COMPILE);
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(0.0f, 0.0f, 1.0f);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glTranslatef(0.0f, 0.0f, -2.0f);
  gluCylinder(g_CylinderQuadric, 0.5, 0.5, 4.0, 15, 5);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_COLOR_MATERIAL);
  glEndList();
}

}  // namespace

bool InitScene() {
  SetFixedState();
  LoadFont();
  g_Camera.m_MaxHeadingStep = 1.0f;
  g_Camera.m_MaxPitchStep = 1.0f;
  g_Camera.m_Heading = 0.0f;
  if (!LoadFlareTextures()) {
    return false;
  }
  BuildCylinderList();
  g_LastFpsTime = PlatformMilliseconds();
  if (g_MazeMode) {
    InitMazeView();
  }
  return true;
}
