/*
 * Reads the back buffer into packed RGB bytes, then gives EncodeBmp a callback that looks up each
 * pixel and flips the rows.
 */
#include "driver/bmp_writer/back_buffer_bmp.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "driver/bmp_writer/bmp_writer.h"

bool SaveBackBufferBmp(const std::string& path, int width, int height) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glReadBuffer(GL_BACK);
  // Rows must be packed to fit the vector: at width 3 a row is 9 bytes, which GL's default
  // alignment of 4 would pad to 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const auto colour = [&](int x, int y) {  // y from the top; GL's rows run from the bottom
    const unsigned char* p = &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  const std::string bytes = EncodeBmp(BmpLayout{width, height, 24, false}, colour);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes can still fail to be written at fclose, so its result counts too.
  return std::fclose(file) == 0 && written;
}
