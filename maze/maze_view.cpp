// The maze image in the four quarters of the window: flat, on a lit sphere,
// on a tilted spinning square and on a lit cylinder.
#include <GL/gl.h>
#include <GL/glu.h>

#include "maze/maze.h"
#include "platform/platform.h"
#include "state/state.h"

GLUquadric* g_MazeQuadric = nullptr;

namespace {

// Window pixels with y growing downwards, so that image row 0 is at the top.
// A quarter of no width or height shows nothing and has no range to map: GL
// would refuse the empty range with an error.
void ProjectFlat(int w, int h) {
  if (w > 0 && h > 0) {
    gluOrtho2D(0.0, w, h, 0.0);
  }
}

// Square whatever the quarter's shape; the flare scene sets its own afterwards.
void ProjectSquare(int, int) { gluPerspective(45.0, 1.0, 0.1, 500.0); }

// Light 0 and colour material are switched off by the occluder's display list
// every frame, so the lit objects switch them on for themselves.
void BeginLit() {
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
}

void EndLit() {
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHT0);
}

void DrawFlatImage(int w, int h) {
  glBegin(GL_QUADS);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2i(w, 0);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2i(0, 0);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2i(0, h);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2i(w, h);
  glEnd();
}

void DrawSphere(int, int) {
  glTranslatef(0.0f, 0.0f, -14.0f);
  glRotatef(g_AngleX, 1.0f, 0.0f, 0.0f);
  glRotatef(g_AngleY, 0.0f, 1.0f, 0.0f);
  glRotatef(g_AngleZ, 0.0f, 0.0f, 1.0f);
  BeginLit();
  gluSphere(g_MazeQuadric, 4.0, 32, 32);
  EndLit();
}

// Leans back by 45 degrees and spins about its normal at two thirds of the
// sphere's z rate.
void DrawTiltedSquare(int, int) {
  glTranslatef(0.0f, 0.0f, -2.0f);
  glRotatef(-45.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(g_AngleZ / 1.5f, 0.0f, 0.0f, 1.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(1.0f, 1.0f, 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-1.0f, 1.0f, 0.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-1.0f, -1.0f, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(1.0f, -1.0f, 0.0f);
  glEnd();
}

// Turns at half the sphere's rates and the other way; GLU builds the
// cylinder from z = 0 to 4, so it is moved back by 2 to turn about its middle.
void DrawCylinder(int, int) {
  glTranslatef(0.0f, 0.0f, -7.0f);
  glRotatef(-g_AngleX / 2.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(-g_AngleY / 2.0f, 0.0f, 1.0f, 0.0f);
  glRotatef(-g_AngleZ / 2.0f, 0.0f, 0.0f, 1.0f);
  BeginLit();
  glTranslatef(0.0f, 0.0f, -2.0f);
  gluCylinder(g_MazeQuadric, 1.5, 1.5, 4.0, 32, 16);
  EndLit();
}

struct MazeViewport {
  int column;  // 0 left, 1 right
  int row;     // 0 bottom, 1 top (GL's window origin is the lower left)
  void (*project)(int w, int h);
  void (*draw)(int w, int h);
};

// Drawn in this order; the last one's projection and viewport stay in force.
const MazeViewport kViewports[4] = {
    {0, 1, ProjectFlat, DrawFlatImage},
    {1, 1, ProjectSquare, DrawSphere},
    {1, 0, ProjectSquare, DrawTiltedSquare},
    {0, 0, ProjectSquare, DrawCylinder},
};

void DrawViewport(int i, int w, int h) {
  const MazeViewport& viewport = kViewports[i];
  glColor3ub(g_ViewportRed[i], g_ViewportGreen[i], g_ViewportBlue[i]);
  glViewport(viewport.column * w, viewport.row * h, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  viewport.project(w, h);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_DEPTH_BUFFER_BIT);
  viewport.draw(w, h);
}

}  // namespace

void InitMazeView() {
  AllocateMazeImage();
  ResetMaze();
  RefreshMazeTexture();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_2D);
  if (g_MazeQuadric == nullptr) {
    g_MazeQuadric = gluNewQuadric();
    gluQuadricNormals(g_MazeQuadric, GLU_SMOOTH);
    gluQuadricTexture(g_MazeQuadric, GL_TRUE);
  }
  glEnable(GL_LIGHT0);
}

void DrawMazeViewports() {
  // Nothing to show before the first set-up, or when it got no memory.
  if (g_MazeImage == nullptr || g_MazeQuadric == nullptr) {
    return;
  }
  int width = 0;
  int height = 0;
  PlatformGetClientSize(g_hWnd, &width, &height);
  const int w = width / 2;
  const int h = height / 2;
  BindMazeTexture();
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kMazeSide, kMazeSide, GL_RGB, GL_UNSIGNED_BYTE,
                  g_MazeImage);
  glClear(GL_COLOR_BUFFER_BIT);
  for (int i = 0; i < 4; ++i) {
    DrawViewport(i, w, h);
  }
  glFlush();
}

void ShutdownMazeView() {
  DeleteMazeTexture();
  gluDeleteQuadric(g_MazeQuadric);
  g_MazeQuadric = nullptr;
  FreeMazeImage();
}
