#include "picture.h"

#include <cstddef>
#include <fstream>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 2835;  // 72 dots per inch

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

std::uint32_t PaddedRowSize(int width) {
  return (static_cast<std::uint32_t>(width) * 3u + 3u) & ~3u;
}

void PutHeaders(std::vector<std::uint8_t>& out, const Picture& picture) {
  const std::uint32_t pixelBytes =
      PaddedRowSize(picture.width) * static_cast<std::uint32_t>(picture.height);
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  out.push_back('B');
  out.push_back('M');
  PutLittleEndian(out, offset + pixelBytes, 4);  // file size
  PutLittleEndian(out, 0, 4);                    // two reserved words
  PutLittleEndian(out, offset, 4);               // start of the pixels
  PutLittleEndian(out, kInfoHeaderSize, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(picture.width), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(picture.height), 4);  // positive: bottom-up
  PutLittleEndian(out, 1, 2);                                           // planes
  PutLittleEndian(out, 24, 2);                                          // bits per pixel
  PutLittleEndian(out, 0, 4);                                           // BI_RGB, uncompressed
  PutLittleEndian(out, pixelBytes, 4);
  PutLittleEndian(out, kPixelsPerMetre, 4);
  PutLittleEndian(out, kPixelsPerMetre, 4);
  PutLittleEndian(out, 0, 4);  // palette colours used
  PutLittleEndian(out, 0, 4);  // important colours
}

void PutRow(std::vector<std::uint8_t>& out, const Picture& picture, int y) {
  const std::size_t start =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) * 3;
  for (int x = 0; x < picture.width; ++x) {
    const std::size_t at = start + static_cast<std::size_t>(x) * 3;
    out.push_back(picture.rgb[at + 2]);
    out.push_back(picture.rgb[at + 1]);
    out.push_back(picture.rgb[at]);
  }
  for (std::uint32_t i = static_cast<std::uint32_t>(picture.width) * 3;
       i < PaddedRowSize(picture.width); ++i) {
    out.push_back(0);
  }
}

std::size_t PixelIndex(const Picture& picture, int x, int y) {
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

std::vector<std::uint8_t> EncodeBmp(const Picture& picture) {
  std::vector<std::uint8_t> out;
  out.reserve(kFileHeaderSize + kInfoHeaderSize +
              PaddedRowSize(picture.width) * static_cast<std::uint32_t>(picture.height));
  PutHeaders(out, picture);
  for (int y = picture.height - 1; y >= 0; --y) {
    PutRow(out, picture, y);
  }
  return out;
}

bool WriteBmpFile(const std::string& path, const Picture& picture, std::string& error) {
  const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
