// The floor of a start-up: the least an SDL2 + GL program does before its
// first frame is on the screen. SDL's video on, one 800 x 600 window with a
// 16-bit depth buffer, a context, one clear, one swap; nothing else.
//
//   bench_minimal_sdl
//
// The start-up measure times it beside the program, both ended at their first
// swap by the same preloaded library (first_swap.cpp).
#include <GL/gl.h>
#include <SDL2/SDL.h>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("minimal", 0, 0, 800, 600, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    return 1;
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
