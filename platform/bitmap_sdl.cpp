// Bitmap files through SDL's BMP loader, converted to the 24-bit bottom-up
// layout that the texture upload expects.
#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // the old OS/2 header, 16-bit sides
// The compressions SDL decodes; it would read any other as plain rows.
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitfields = 3;
// The densest run-length data: two bytes for a run of up to 255 pixels.
constexpr int64_t kPixelsPerRun = 255;
constexpr int64_t kBytesPerRun = 2;
constexpr uint32_t kMaxPaletteBits = 8;

uint32_t ReadLe(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

// What the header promises, read before SDL allocates anything for it.
struct BitmapHeader {
  int64_t width = 0;
  int64_t height = 0;  // negative for a top-down file
  uint32_t bitsPerPixel = 0;
  uint32_t compression = kCompressionNone;
  uint32_t pixelOffset = 0;
};

using RwopsPtr = std::unique_ptr<SDL_RWops, int (*)(SDL_RWops*)>;
using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

bool ReadBytes(SDL_RWops* source, uint8_t* bytes, size_t count) {
  return SDL_RWread(source, bytes, 1, count) == count;
}

// Reads the file and info headers from the start of source.
bool ReadHeader(SDL_RWops* source, BitmapHeader* header) {
  uint8_t bytes[kFileHeaderSize + 40] = {};
  if (!ReadBytes(source, bytes, kFileHeaderSize + 4) || bytes[0] != 'B' || bytes[1] != 'M') {
    return false;
  }
  const uint8_t* info = bytes + kFileHeaderSize;
  const uint32_t infoSize = ReadLe(info, 4);
  const size_t rest = (infoSize == kCoreHeaderSize ? 12 : 40) - 4;
  if (infoSize < kCoreHeaderSize || !ReadBytes(source, bytes + kFileHeaderSize + 4, rest)) {
    return false;
  }
  header->pixelOffset = ReadLe(bytes + 10, 4);
  if (infoSize == kCoreHeaderSize) {
    header->width = ReadLe(info + 4, 2);
    header->height = ReadLe(info + 6, 2);
    header->bitsPerPixel = ReadLe(info + 10, 2);
  } else {
    header->width = static_cast<int32_t>(ReadLe(info + 4, 4));
    header->height = static_cast<int32_t>(ReadLe(info + 8, 4));
    header->bitsPerPixel = ReadLe(info + 14, 2);
    header->compression = ReadLe(info + 16, 4);
  }
  return true;
}

bool IsRunLength(uint32_t compression) {
  return compression == kCompressionRle8 || compression == kCompressionRle4;
}

// Sides within bounds, a compression SDL decodes, and pixel data long enough
// for the picture: plain rows, or for run-length data runs of at most 255.
// Run-length data needs a palette: SDL would store its colour indices as the
// bytes of an RGB picture.
bool HeaderFitsFile(const BitmapHeader& header, int64_t fileSize) {
  const int64_t rows = header.height < 0 ? -header.height : header.height;
  if (header.width <= 0 || rows <= 0 || header.width > kMaxBitmapSide || rows > kMaxBitmapSide) {
    return false;
  }
  const int64_t dataBytes = fileSize - header.pixelOffset;
  if (IsRunLength(header.compression)) {
    return header.bitsPerPixel <= kMaxPaletteBits &&
           header.width * rows <= dataBytes / kBytesPerRun * kPixelsPerRun;
  }
  if (header.compression != kCompressionNone && header.compression != kCompressionBitfields) {
    return false;
  }
  const auto rowBytes = static_cast<int64_t>(
      PaddedRowSize(static_cast<int>(header.width), static_cast<int>(header.bitsPerPixel)));
  return rowBytes * rows <= dataBytes;
}

// Copies a BGR24 surface (top row first) into the bottom-up, 4-byte-padded block.
void CopyBottomUp(const SDL_Surface& surface, Bitmap* bitmap) {
  const size_t rowBytes = PaddedRowSize(surface.w);
  bitmap->width = surface.w;
  bitmap->height = surface.h;
  bitmap->pixels.assign(rowBytes * static_cast<size_t>(surface.h), 0);
  const auto* source = static_cast<const uint8_t*>(surface.pixels);
  for (int row = 0; row < surface.h; ++row) {
    const uint8_t* from = source + static_cast<size_t>(row) * static_cast<size_t>(surface.pitch);
    uint8_t* to = bitmap->pixels.data() + static_cast<size_t>(surface.h - 1 - row) * rowBytes;
    std::memcpy(to, from, static_cast<size_t>(surface.w) * 3);
  }
}

// Checks the header against the size of source, then lets SDL decode it.
bool DecodeSource(SDL_RWops* source, Bitmap* bitmap) {
  BitmapHeader header;
  const Sint64 size = SDL_RWsize(source);
  if (size < 0 || !ReadHeader(source, &header) || !HeaderFitsFile(header, size) ||
      SDL_RWseek(source, 0, RW_SEEK_SET) != 0) {
    return false;
  }
  SurfacePtr loaded(SDL_LoadBMP_RW(source, 0), SDL_FreeSurface);
  if (!loaded) {
    return false;
  }
  // BGR24 keeps the bytes in the order blue, green, red in memory.
  SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_BGR24, 0),
                       SDL_FreeSurface);
  if (!converted || SDL_LockSurface(converted.get()) != 0) {
    return false;
  }
  CopyBottomUp(*converted, bitmap);
  SDL_UnlockSurface(converted.get());
  return true;
}

}  // namespace

bool PlatformLoadBitmap(const char* path, Bitmap* bitmap) {
  struct stat info;
  if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  RwopsPtr file(SDL_RWFromFile(path, "rb"), SDL_RWclose);
  return file && DecodeSource(file.get(), bitmap);
}

bool PlatformDecodeBitmap(const uint8_t* bytes, size_t size, Bitmap* bitmap) {
  if (bytes == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) {
    return false;
  }
  RwopsPtr memory(SDL_RWFromConstMem(bytes, static_cast<int>(size)), SDL_RWclose);
  return memory && DecodeSource(memory.get(), bitmap);
}
