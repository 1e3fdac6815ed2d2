#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture held top row first, 3 bytes per pixel in the order red,
// green, blue, with no row padding.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// Returns a black picture of the given size.
Picture MakeBlackPicture(int width, int height);

// Sets pixel (x, y), y counted from the top, to one grey level.
void SetGrey(Picture& picture, int x, int y, std::uint8_t level);

// Sets pixel (x, y), y counted from the top, to a colour.
void SetRgb(Picture& picture, int x, int y, std::uint8_t red, std::uint8_t green,
            std::uint8_t blue);

// Writes the picture to path as an uncompressed 24-bit bottom-up BMP file
// (EncodeBmp). Returns false and sets error when the file cannot be written.
bool WriteBmpFile(const std::string& path, const Picture& picture, std::string& error);
