// The window's icon. On X11 the window carries every size given in
// _NET_WM_ICON, from which window managers and task switchers pick; SDL
// itself would set one size only, which it still does for other drivers.
#include "platform/platform.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {

// Pixel (x, y) of a bitmap, y from the top, as 0xAARRGGBB, opaque.
unsigned long Argb(const Bitmap& bitmap, int x, int y) {
  const size_t row = static_cast<size_t>(bitmap.height - 1 - y) * PaddedRowSize(bitmap.width);
  const uint8_t* bgr = &bitmap.pixels[row + static_cast<size_t>(x) * 3];
  return 0xFF000000ul | (static_cast<unsigned long>(bgr[2]) << 16) |
         (static_cast<unsigned long>(bgr[1]) << 8) | bgr[0];
}

// _NET_WM_ICON's data: for each picture its width, its height, then its
// pixels row by row from the top. Xlib takes 32-bit items as longs.
std::vector<unsigned long> IconProperty(const std::vector<Bitmap>& pictures) {
  std::vector<unsigned long> data;
  for (const Bitmap& picture : pictures) {
    data.push_back(static_cast<unsigned long>(picture.width));
    data.push_back(static_cast<unsigned long>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        data.push_back(Argb(picture, x, y));
      }
    }
  }
  return data;
}

SDL_Surface* SurfaceOf(const Bitmap& picture) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) {
    return nullptr;
  }
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < picture.width; ++x) {
      row[x] = static_cast<Uint32>(Argb(picture, x, y));
    }
  }
  return surface;
}

bool SetX11Icon(SDL_Window* window, const std::vector<Bitmap>& pictures) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* display = info.info.x11.display;
  const std::vector<unsigned long> data = IconProperty(pictures);
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False),
                  XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
  XFlush(display);
  return true;
}

}  // namespace

void PlatformSetWindowIcon(PlatformWindow* window, const std::vector<Bitmap>& pictures) {
  if (window == nullptr || pictures.empty()) {
    return;
  }
  SDL_Window* sdlWindow = reinterpret_cast<SDL_Window*>(window);
  if (SetX11Icon(sdlWindow, pictures)) {
    return;
  }
  const Bitmap& largest = *std::max_element(
      pictures.begin(), pictures.end(),
      [](const Bitmap& a, const Bitmap& b) { return a.width < b.width; });
  if (SDL_Surface* surface = SurfaceOf(largest)) {
    SDL_SetWindowIcon(sdlWindow, surface);
    SDL_FreeSurface(surface);
  }
}
