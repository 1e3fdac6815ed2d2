// The maze image's own texture object, one per rendering context, so that
// uploading the maze never overwrites the flare sprites or the font.
#include <GL/gl.h>

#include "app/app.h"
#include "maze/maze.h"

uint32_t g_MazeTexture = 0;

namespace {

// The context g_MazeTexture was made in. GL names die with their context;
// a later context may come back at the same address, which is why the scene
// set-up calls CreateMazeTexture in every new context rather than relying on
// this check alone.
const PlatformGLContext* g_MazeTextureContext = nullptr;

void SpecifyBoundTexture() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kMazeSide, kMazeSide, 0, GL_RGB, GL_UNSIGNED_BYTE,
               g_MazeImage);
}

}  // namespace

void CreateMazeTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  g_MazeTexture = name;
  g_MazeTextureContext = g_hRC;
  glBindTexture(GL_TEXTURE_2D, g_MazeTexture);
  SpecifyBoundTexture();
}

void BindMazeTexture() {
  if (g_MazeTexture == 0 || g_MazeTextureContext != g_hRC) {
    CreateMazeTexture();
    return;
  }
  glBindTexture(GL_TEXTURE_2D, g_MazeTexture);
}

void RefreshMazeTexture() {
  BindMazeTexture();
  SpecifyBoundTexture();
}

// Deletes the texture only in the context that made it.
void DeleteMazeTexture() {
  if (g_MazeTexture != 0 && g_MazeTextureContext == g_hRC && PlatformHasCurrentContext()) {
    GLuint name = g_MazeTexture;
    glDeleteTextures(1, &name);
  }
  g_MazeTexture = 0;
  g_MazeTextureContext = nullptr;
}
