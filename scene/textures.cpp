// One bitmap file into one OpenGL texture.
#include <GL/gl.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "scene/scene.h"

// Needs a current GL context. The name is generated before the file is read, so on false `texture`
// still holds a name, without an image.
bool LoadBitmapTexture(const char* path, uint32_t& texture) {
  glGenTextures(1, &texture);
  Bitmap bitmap;
  const std::string found = FindArtFile(path, PlatformExecutableDirectory());
  if (!PlatformLoadBitmap(found.c_str(), &bitmap)) {
    // A file that exists but will not load gets no not-found report.
    if (!std::filesystem::exists(found)) {
      ReportArtNotFound(path, PlatformExecutableDirectory());
    }
    return false;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // bitmap rows are padded to 4 bytes
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The 3 asks for RGB storage; GL_BGR matches the bitmap's blue-first bytes.
  glTexImage2D(GL_TEXTURE_2D, 0, 3, bitmap.width, bitmap.height, 0, GL_BGR, GL_UNSIGNED_BYTE,
               bitmap.pixels.data());
  return true;
}
