// The colormap SDL 2 leaves behind with each X11 window it destroys.
// The program's own header comes first: Xlib's macros (None, Bool, ...) would
// break its names.
#include "platform/window_colormap_x11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

int IgnoreBadColormap(Display*, XErrorEvent*) { return 0; }

}  // namespace

LeftColormap ColormapOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  XWindowAttributes attributes;
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11 ||
      XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0 ||
      attributes.colormap == DefaultColormapOfScreen(attributes.screen)) {
    return {};
  }
  return {info.info.x11.display, attributes.colormap};
}

void FreeLeftColormap(const LeftColormap& left) {
  if (left.display == nullptr) {
    return;
  }
  auto* display = static_cast<Display*>(left.display);
  XSync(display, False);  // errors of earlier requests go to the handler they belong to
  const auto previous = XSetErrorHandler(IgnoreBadColormap);
  XFreeColormap(display, left.colormap);
  XSync(display, False);
  XSetErrorHandler(previous);
}
