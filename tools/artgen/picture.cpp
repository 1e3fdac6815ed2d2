/*
 * Holds RGB pictures in memory and saves them as BMP files. MakeBlackPicture sizes the buffer; the
 * setters and the file writer then find pixels through one shared index, so x must stay within 0
 * to width - 1 and y within 0 to height - 1.
 */
#include "picture.h"

#include <cstddef>
#include <fstream>

#include "driver/bmp_writer/bmp_writer.h"

namespace {

std::size_t PixelIndex(const Picture& picture, int x, int y) {
  // Widened before multiplying, so the product is not limited to int. In a 256-wide picture, pixel
  // (2, 1) starts at (256 + 2) * 3 = 774.
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
          static_cast<std::size_t>(x)) *
         3;
}

}  // namespace

Picture MakeBlackPicture(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
  return picture;
}

void SetGrey(Picture& picture, int x, int y, std::uint8_t level) {
  SetRgb(picture, x, y, level, level, level);
}

void SetRgb(Picture& picture, int x, int y, std::uint8_t red, std::uint8_t green,
            std::uint8_t blue) {
  const std::size_t at = PixelIndex(picture, x, y);
  picture.rgb[at] = red;
  picture.rgb[at + 1] = green;
  picture.rgb[at + 2] = blue;
}

bool WriteBmpFile(const std::string& path, const Picture& picture, std::string& error) {
  const std::string bytes =
      EncodeBmp({picture.width, picture.height, 24, false}, [&picture](int x, int y) {
        const std::size_t at = PixelIndex(picture, x, y);
        return (std::uint32_t{picture.rgb[at]} << 16) | (std::uint32_t{picture.rgb[at + 1]} << 8) |
               picture.rgb[at + 2];
      });
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so a late write failure still shows in the check below.
  file.close();
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
