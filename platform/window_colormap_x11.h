// Inside the SDL backend: the colormap SDL 2 makes for each X11 window and
// leaves behind when it destroys the window (48 bytes of libX11's heap and a
// colormap in the X server, at every windowed/fullscreen switch).
#pragma once

struct SDL_Window;

// What a window's colormap needs to be freed once the window is gone.
struct LeftColormap {
  void* display = nullptr;  // the window's X display, null when there is nothing to free
  unsigned long colormap = 0;
};

// The window's own colormap, read before the window is destroyed. Nothing for
// a window that is not on X11 or that uses the screen's default colormap.
LeftColormap ColormapOf(SDL_Window* window);

// Frees the colormap after its window is gone. An SDL that freed it itself
// makes the X server answer with an error, which is taken here and dropped.
void FreeLeftColormap(const LeftColormap& left);
