// The maze image's own texture object, so that uploading the maze never
// overwrites the flare sprites or the font.
//
// The object has a fixed name instead of a generated one. In GL 1.1 binding
// an unused name creates the object, so the maze has its texture in every
// rendering context from its first bind on, also in one where the maze was
// off at creation, without keeping track of which context is current. A
// generated name would not do: names start again in each new context (which
// may even come back at the old one's address), so a name kept from an earlier
// context can belong to a flare sprite or the font in the new one. Generated
// names never take a name already in use.
#include <GL/gl.h>

#include "maze/maze.h"
#include "platform/platform.h"

void BindMazeTexture() { glBindTexture(GL_TEXTURE_2D, kMazeTextureName); }

void RefreshMazeTexture() {
  BindMazeTexture();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kMazeSide, kMazeSide, 0, GL_RGB, GL_UNSIGNED_BYTE,
               g_MazeImage);
}

void DeleteMazeTexture() {
  if (PlatformHasCurrentContext()) {
    const GLuint name = kMazeTextureName;
    glDeleteTextures(1, &name);
  }
}
