// The set-up of each new rendering context: fixed state, the font, the camera's
// start values, the flare textures and the tumbling cylinder's display list.
#include <GL/gl.h>
#include <GL/glu.h>

#include "camera/camera.h"
#include "maze/maze.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "state/state.h"
#include "text/bitmap_font.h"

namespace {

struct FlareArt {
  const char* path;
  GLTextureName Camera::*texture;
  const char* failure;
};

// Loaded in this order; the first that fails ends the set-up.
const FlareArt kFlareArt[] = {
    {"Art/HardGlow2.bmp", &Camera::m_HardGlowTexture, "Failed to load Hard Glow texture."},
    {"Art/BigGlow3.bmp", &Camera::m_BigGlowTexture, "Failed to load Big Glow texture."},
    {"Art/Halo3.bmp", &Camera::m_HaloTexture, "Failed to load Halo texture."},
    {"Art/Streaks4.bmp", &Camera::m_StreaksTexture, "Failed to load Streaks texture."},
};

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

bool LoadFlareTextures() {
  for (const FlareArt& art : kFlareArt) {
    if (!LoadBitmapTexture(art.path, g_Camera.*art.texture)) {
      ShowArtError(art.failure);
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
