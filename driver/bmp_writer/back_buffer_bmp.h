// The one way to save a picture of what GL has drawn: the lower-left
// width x height pixels of the current context's back buffer as a 24-bit BMP.
#pragma once

#include <string>

// False when the file could not be written.
bool SaveBackBufferBmp(const std::string& path, int width, int height);
