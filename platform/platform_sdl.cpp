// The SDL2 backend of the platform layer: window, display mode, GL context,
// events, message boxes and clocks.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>

#include "platform/display_mode.h"
#include "platform/keymap_sdl.h"
#include "platform/mouse_sdl.h"
#include "platform/platform.h"
#include "platform/platform_script.h"
#include "platform/program_sdl.h"
#include "platform/window_colormap_x11.h"

namespace {

PlatformScript g_Script;

// The mode found by PlatformChangeDisplayMode, used by the next fullscreen
// window, and that window, whose leaving fullscreen restores the desktop.
SDL_DisplayMode g_FullscreenMode = {};
SDL_Window* g_FullscreenWindow = nullptr;

// A restore is reported as two events, Activate and then Size; the Size waits
// here for the next poll.
PlatformEvent g_PendingEvent;

// The frame clock (PlatformUseFrameClock) and the frames it has counted.
bool g_FrameClock = false;
uint64_t g_FrameClockFrames = 0;

bool Fails(PlatformStep step) { return g_Script.failingStep == step; }

SDL_Window* ToSdl(PlatformWindow* window) { return reinterpret_cast<SDL_Window*>(window); }
SDL_Window* ToSdl(PlatformDeviceContext* dc) { return reinterpret_cast<SDL_Window*>(dc); }

Uint32 IconFlag(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Stop: return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Exclamation: return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Information:
    case BoxIcon::Question: return SDL_MESSAGEBOX_INFORMATION;
    case BoxIcon::None: break;
  }
  return 0;
}

// Return picks the first button (Ok or Yes), Escape the last (Ok or No).
const SDL_MessageBoxButtonData kOkButtons[] = {
    {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
     static_cast<int>(BoxAnswer::Ok), "OK"},
};
const SDL_MessageBoxButtonData kYesNoButtons[] = {
    {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::Yes), "Yes"},
    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(BoxAnswer::No), "No"},
};

}  // namespace

PlatformScript& ScriptedPlatform() { return g_Script; }

void ResetPlatformState() {
  g_Script = PlatformScript{};
  g_FullscreenMode = SDL_DisplayMode{};
  g_FullscreenWindow = nullptr;
  g_PendingEvent = PlatformEvent{};
  g_FrameClock = false;
  g_FrameClockFrames = 0;
  ResetLifetimeState();
}

// ---- Message boxes ---------------------------------------------------------

BoxAnswer PlatformMessageBox(const char* text, const char* caption, BoxButtons buttons,
                             BoxIcon icon) {
  if (g_Script.messageBox) {
    return g_Script.messageBox(text, caption, buttons, icon);
  }
  const bool yesNo = buttons == BoxButtons::YesNo;
  SDL_MessageBoxData box = {};
  box.flags = IconFlag(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.title = caption;
  box.message = text;
  box.numbuttons = yesNo ? 2 : 1;
  box.buttons = yesNo ? kYesNoButtons : kOkButtons;
  int pressed = -1;
  BeginBox();
  const int shown = SDL_ShowMessageBox(&box, &pressed);
  EndBox();
  if (shown != 0) {
    std::fprintf(stderr, "%s: %s\n(no message box: %s)\n", caption, text, SDL_GetError());
    return BoxAnswer::Failed;
  }
  return pressed < 0 ? BoxAnswer::Closed : static_cast<BoxAnswer>(pressed);
}

// ---- Video subsystem and display mode --------------------------------------

namespace {

// Without a choice of the user's (SDL_VIDEODRIVER), only drivers that show a
// window on the desktop will do: SDL would otherwise fall back to its
// offscreen driver, whose window nobody sees.
constexpr char kDesktopVideoDrivers[] = "x11,wayland";

// The X server can refuse a connection for a moment, as seen right after the
// start-up box has closed its own; a few short retries ride that out.
constexpr int kVideoStartAttempts = 5;
constexpr Uint32 kVideoStartRetryMs = 50;

// SDL loads the GL library with the first GL window and unloads it with the
// last: at every windowed/fullscreen switch it would load it anew and, on X11,
// make a throw-away window to read GLX's extensions, whose colormap it never
// frees (48 bytes of libX11's heap a switch, and a colormap in the server).
// One reference of our own keeps the library loaded while the video is up.
// Should it fail, the window's own load reports the error.
void HoldGlLibrary() { SDL_GL_LoadLibrary(nullptr); }

bool StartSdlVideo() {
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, kDesktopVideoDrivers);
  }
  for (int attempt = 1; attempt <= kVideoStartAttempts; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      HoldGlLibrary();
      return true;
    }
    SDL_Delay(kVideoStartRetryMs);
  }
  return false;
}

// The plain words for a display that could not be opened, beside the boxes.
void ReportNoDisplay() {
  const char* display = SDL_getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    std::fputs("glarescope: cannot open a display: DISPLAY is not set\n", stderr);
  } else {
    std::fprintf(stderr, "glarescope: cannot open the display DISPLAY=%s\n", display);
  }
}

}  // namespace

// SDL's video subsystem starts with the first window and stays up until
// PlatformEndProgram: quitting and restarting it at every windowed/fullscreen switch
// leaks in libGLX and makes the next start one more chance to fail.
// Between windows the program still holds no window, surface or context.
bool PlatformStartVideo() {
  if (Fails(PlatformStep::StartVideo)) {
    return false;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (!StartSdlVideo()) {
      ReportNoDisplay();
      return false;
    }
  }
  SDL_DisableScreenSaver();
  return true;
}

bool PlatformStopVideo() { return !Fails(PlatformStep::StopVideo); }

bool PlatformChangeDisplayMode(int width, int height, int colourBits) {
  if (Fails(PlatformStep::ChangeDisplayMode)) {
    return false;
  }
  std::vector<SDL_DisplayMode> modes;
  std::vector<DisplayModeOffer> offers;
  for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0) {
      modes.push_back(mode);
      offers.push_back({mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))});
    }
  }
  const int chosen = ChooseDisplayMode(offers, width, height, colourBits);
  if (chosen < 0) {
    return false;
  }
  g_FullscreenMode = modes[static_cast<size_t>(chosen)];
  return true;
}

bool PlatformRestoreDisplayMode() {
  if (g_FullscreenWindow != nullptr) {
    SDL_SetWindowFullscreen(g_FullscreenWindow, 0);
    g_FullscreenWindow = nullptr;
  }
  return true;
}

void PlatformShowCursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// ---- Window and GL context ---------------------------------------------------

bool PlatformChoosePixelFormat(int colourBits) {
  const bool deep = colourBits > 16;
  const int attributes[][2] = {
      {SDL_GL_RED_SIZE, deep ? 8 : 5},   {SDL_GL_GREEN_SIZE, deep ? 8 : 6},
      {SDL_GL_BLUE_SIZE, deep ? 8 : 5},  {SDL_GL_ALPHA_SIZE, 0},
      {SDL_GL_DEPTH_SIZE, 16},           {SDL_GL_STENCIL_SIZE, 0},
      {SDL_GL_DOUBLEBUFFER, 1},          {SDL_GL_CONTEXT_MAJOR_VERSION, 1},
      {SDL_GL_CONTEXT_MINOR_VERSION, 1}, {SDL_GL_ACCUM_RED_SIZE, 0},
  };
  bool accepted = !Fails(PlatformStep::ChoosePixelFormat);
  for (const auto& attribute : attributes) {
    accepted = SDL_GL_SetAttribute(static_cast<SDL_GLattr>(attribute[0]), attribute[1]) == 0 &&
               accepted;
  }
  return accepted;
}

PlatformWindow* PlatformCreateWindow(const char* title, int width, int height, bool fullscreen) {
  if (Fails(PlatformStep::CreateWindow)) {
    return nullptr;
  }
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN |
                       (fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE);
  SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, flags);
  if (window == nullptr) {
    // No visual has the colour sizes asked for (32 bits on a 16-bit screen):
    // take the nearest the display has, as ChoosePixelFormat would.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 1);
    window = SDL_CreateWindow(title, 0, 0, width, height, flags);
  }
  if (window != nullptr && fullscreen) {
    SDL_SetWindowDisplayMode(window, &g_FullscreenMode);
    g_FullscreenWindow = window;
  }
  return reinterpret_cast<PlatformWindow*>(window);
}

void PlatformShowWindow(PlatformWindow* window) {
  SDL_ShowWindow(ToSdl(window));
  SDL_RaiseWindow(ToSdl(window));
  SDL_SetWindowInputFocus(ToSdl(window));
}

// SDL has no device context of its own: the window is what GL draws to, and
// it is usable once SDL knows the pixel format of its surface.
PlatformDeviceContext* PlatformGetDeviceContext(PlatformWindow* window) {
  if (Fails(PlatformStep::GetDeviceContext) ||
      SDL_GetWindowPixelFormat(ToSdl(window)) == SDL_PIXELFORMAT_UNKNOWN) {
    return nullptr;
  }
  return reinterpret_cast<PlatformDeviceContext*>(window);
}

bool PlatformSetPixelFormat(PlatformDeviceContext* dc) {
  return !Fails(PlatformStep::SetPixelFormat) &&
         (SDL_GetWindowFlags(ToSdl(dc)) & SDL_WINDOW_OPENGL) != 0;
}

PlatformGLContext* PlatformCreateContext(PlatformDeviceContext* dc) {
  if (Fails(PlatformStep::CreateContext)) {
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(ToSdl(dc));
  // SDL makes a new context current at once; binding it is the next step's work.
  SDL_GL_MakeCurrent(ToSdl(dc), nullptr);
  return static_cast<PlatformGLContext*>(context);
}

bool PlatformMakeCurrent(PlatformDeviceContext* dc, PlatformGLContext* rc) {
  return !Fails(PlatformStep::MakeCurrent) && SDL_GL_MakeCurrent(ToSdl(dc), rc) == 0;
}

void PlatformSetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

bool PlatformReleaseCurrent() {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const bool released = SDL_GL_MakeCurrent(window, nullptr) == 0;
  return released && !Fails(PlatformStep::ReleaseCurrent);
}

bool PlatformDeleteContext(PlatformGLContext* rc) {
  SDL_GL_DeleteContext(rc);
  return !Fails(PlatformStep::DeleteContext);
}

bool PlatformReleaseDeviceContext(PlatformWindow*, PlatformDeviceContext*) {
  return !Fails(PlatformStep::ReleaseDeviceContext);
}

bool PlatformDestroyWindow(PlatformWindow* window) {
  if (ToSdl(window) == g_FullscreenWindow) {
    g_FullscreenWindow = nullptr;
  }
  const LeftColormap colormap = ColormapOf(ToSdl(window));
  SDL_DestroyWindow(ToSdl(window));
  FreeLeftColormap(colormap);
  return !Fails(PlatformStep::DestroyWindow);
}

bool PlatformHasCurrentContext() { return SDL_GL_GetCurrentContext() != nullptr; }

void PlatformSwapBuffers(PlatformDeviceContext* dc) { SDL_GL_SwapWindow(ToSdl(dc)); }

void PlatformSetWindowTitle(PlatformWindow* window, const char* title) {
  if (window != nullptr) {
    SDL_SetWindowTitle(ToSdl(window), title);
  }
}

const char* PlatformGetWindowTitle(PlatformWindow* window) {
  return window != nullptr ? SDL_GetWindowTitle(ToSdl(window)) : "";
}

void PlatformGetClientSize(PlatformWindow* window, int* width, int* height) {
  *width = 0;
  *height = 0;
  if (window != nullptr) {
    SDL_GL_GetDrawableSize(ToSdl(window), width, height);
  }
}

// ---- Events ------------------------------------------------------------------

namespace {

PlatformEvent SizeEvent(Uint32 windowId) {
  PlatformEvent event;
  event.kind = EventKind::Size;
  SDL_GL_GetDrawableSize(SDL_GetWindowFromID(windowId), &event.width, &event.height);
  return event;
}

// Keyboard focus changes are not passed on: when the focus leaves, SDL
// itself releases every held key with ordinary key-up events, which cannot be
// told from real releases.
PlatformEvent WindowEvent(const SDL_WindowEvent& window) {
  PlatformEvent event;
  switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      event.kind = EventKind::Close;
      break;
    case SDL_WINDOWEVENT_RESTORED:
      g_PendingEvent = SizeEvent(window.windowID);
      event.kind = EventKind::Activate;
      break;
    case SDL_WINDOWEVENT_SHOWN:  // a newly shown window is active
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      event.kind = EventKind::Activate;
      event.minimised = window.event == SDL_WINDOWEVENT_MINIMIZED;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      event = SizeEvent(window.windowID);
      break;
    default:
      break;
  }
  return event;
}

PlatformEvent KeyEvent(const SDL_KeyboardEvent& key) {
  PlatformEvent event;
  event.key = VirtualKeyFromSdl(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
  if (event.key != 0) {
    event.kind = key.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
  }
  return event;
}

}  // namespace

bool PlatformPollEvent(PlatformEvent* event) {
  if (g_PendingEvent.kind != EventKind::Other) {
    *event = g_PendingEvent;
    g_PendingEvent = PlatformEvent{};
    return true;
  }
  if (TakeEndSignal()) {
    *event = PlatformEvent{};
    event->kind = EventKind::Quit;
    return true;
  }
  SDL_Event sdl;
  if (SDL_PollEvent(&sdl) == 0) {
    return false;
  }
  *event = PlatformEvent{};
  if (sdl.type == SDL_QUIT) {
    event->kind = EventKind::Quit;
  } else if (sdl.type == SDL_WINDOWEVENT) {
    *event = WindowEvent(sdl.window);
  } else if (sdl.type == SDL_KEYDOWN || sdl.type == SDL_KEYUP) {
    *event = KeyEvent(sdl.key);
  } else {
    *event = MouseEventFromSdl(sdl);
  }
  return true;
}

void PlatformPostQuit() {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// ---- Files -------------------------------------------------------------------

const char* PlatformExecutableDirectory() {
  static const char* const directory = [] {
    const char* path = SDL_GetBasePath();  // kept for the whole run
    return path != nullptr ? path : "";
  }();
  return directory;
}

// ---- Time --------------------------------------------------------------------

namespace {

// Milliseconds since the system started (steady_clock's epoch on Linux), or
// the frame clock's reading while it is in use.
uint32_t SystemMilliseconds() {
  if (g_FrameClock) {
    return static_cast<uint32_t>(static_cast<uint64_t>(g_FrameClockFrames) * 1000u / 60u);
  }
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

uint32_t PlatformMilliseconds() {
  return g_Script.milliseconds ? g_Script.milliseconds() : SystemMilliseconds();
}

uint32_t PlatformTickCount() { return g_Script.tickCount ? g_Script.tickCount() : SystemMilliseconds(); }

void PlatformUseFrameClock() {
  g_FrameClock = true;
  g_FrameClockFrames = 0;
}

void PlatformAdvanceFrameClock() {
  if (g_FrameClock) {
    ++g_FrameClockFrames;
  }
}

void PlatformSleep(uint32_t milliseconds) {
  if (g_Script.sleep) {
    g_Script.sleep(milliseconds);
    return;
  }
  SleepWatchingDisplay(milliseconds);
}
