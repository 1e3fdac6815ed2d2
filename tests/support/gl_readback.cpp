/*
 * Reads pixels, depths, textures and state back from the current GL context, which must exist
 * before any call. The readers do not restore what they change: the pack alignment stays at 1 and
 * ReadTexture leaves its texture bound.
 */
#include "tests/support/gl_readback.h"

#include <GL/gl.h>

Rgb ReadPixel(int x, int y) {
  unsigned char pixel[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return {pixel[0], pixel[1], pixel[2]};
}

float ReadDepth(int x, int y) {
  // Depths lie between 0 and 1, so a result of -1 shows that GL wrote nothing.
  float depth = -1.0f;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

void FillDepth(double depth) {
  glClearDepth(depth);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
}

BackBuffer ReadBackBuffer(int width, int height) {
  BackBuffer buffer;
  buffer.width = width;
  buffer.height = height;
  buffer.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // With GL's default alignment of 4, rows of 5 pixels would take 16 bytes instead of 15 and run
  // past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, buffer.rgb.data());
  return buffer;
}

TextureImage ReadTexture(uint32_t name) {
  TextureImage image;
  glBindTexture(GL_TEXTURE_2D, name);
  // The size has to be known before the buffer is sized, as glGetTexImage writes the whole level
  // whatever room there is.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
  image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
  return image;
}

int GlInteger(unsigned name) {
  // There is room for one value, so `name` must not be a state with several, such as GL_VIEWPORT.
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}
