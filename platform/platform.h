// What Glarescope needs from the operating system: message boxes, one window
// with an OpenGL context, display modes, input events, clocks and bitmap files.
// platform_sdl.cpp implements it on SDL2, program_sdl.cpp the program's
// lifetime (signals, a lost display); nothing outside platform/ sees SDL.
//
// The window is made in small steps, each of which can fail on its own and be
// reported with its own message: start the video subsystem, pick the display
// mode, choose the pixel format (before the window, which is made with it),
// create the window, take its drawing surface, check that the surface carries
// a GL visual, create the context and make it current. It goes in the reverse
// steps. A fullscreen window takes the mode PlatformChangeDisplayMode found,
// and the desktop's mode comes back when it goes.
//
// On SDL several steps have nothing of their own to do, and only report the
// failure a PlatformScript asks for:
// - PlatformSetPixelFormat sets nothing (SDL applied the format chosen by
//   PlatformChoosePixelFormat when it made the window); it checks that the
//   window carries a GL visual.
// - PlatformRestoreDisplayMode only takes a fullscreen window out of
//   fullscreen; SDL itself gives the desktop its mode back.
// - PlatformGetDeviceContext hands back the window itself (after checking it
//   has a pixel format), and PlatformReleaseDeviceContext releases nothing.
// - PlatformStopVideo stops nothing: the video subsystem stays up for the
//   next window until PlatformEndProgram.
//
// All calls belong to the one thread that runs the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- The program's lifetime ---------------------------------------------

// The first call of the program. From then on SIGTERM, SIGINT and SIGHUP are
// a Quit event at the next poll, or, while a message box is up, close the box
// and end the program with status 0; and a broken connection to the display
// ends the program at once with status 1 and a line on standard error.
void PlatformStartProgram();
// The last call of the program: the window system is let go.
void PlatformEndProgram();

// The platform layer's own state back to where it starts: the script at its
// defaults, no fullscreen mode found, no event pending, the system's clocks
// (not the frame clock) and no termination signal taken. Forgets windows rather than closing them: called while none is up.
void ResetPlatformState();

// ---- Message boxes ------------------------------------------------------

enum class BoxButtons { Ok, YesNo };  // YesNo has Yes as the default (Return) button
enum class BoxIcon { None, Exclamation, Stop, Information, Question };
// Closed: the box went without a button being pressed (its window was closed).
// Failed: no box could be shown at all.
enum class BoxAnswer { Ok, Yes, No, Closed, Failed };

// Shows a modal box without owner window and waits for the answer. Works
// before the video subsystem is up. When no box can be shown at all (no
// display, no font for it), the text goes to standard error and the answer is
// Failed.
BoxAnswer PlatformMessageBox(const char* text, const char* caption, BoxButtons buttons,
                             BoxIcon icon);

// ---- Window, display mode and GL context --------------------------------

struct PlatformWindow;         // the window
struct PlatformDeviceContext;  // the window's drawing surface
struct PlatformGLContext;      // the OpenGL rendering context

bool PlatformStartVideo();  // false: the window system cannot be used
bool PlatformStopVideo();

// True when the display offers a width x height mode, which the next
// fullscreen window then uses. The colour depth is a wish: a mode of that depth
// is taken first, else the nearest deeper one, else the nearest shallower one.
bool PlatformChangeDisplayMode(int width, int height, int colourBits);
bool PlatformRestoreDisplayMode();
void PlatformShowCursor(bool visible);

// Asks for a double-buffered RGB surface of 32 (8/8/8) or 16 (5/6/5) colour
// bits with a depth buffer of at least 16 bits and a GL 1.1 context. The
// colour bits are a wish: a display that has no such surface gets its nearest.
bool PlatformChoosePixelFormat(int colourBits);

// A hidden window whose client area is width x height, its corner at the screen
// origin; fullscreen in the mode of PlatformChangeDisplayMode. A windowed one
// has a sizing frame and can be maximised. Null on failure.
PlatformWindow* PlatformCreateWindow(const char* title, int width, int height, bool fullscreen);
// Shows the window, raises it and gives it the keyboard focus. The window
// then reports itself active (an Activate event, not minimised).
void PlatformShowWindow(PlatformWindow* window);
PlatformDeviceContext* PlatformGetDeviceContext(PlatformWindow* window);
bool PlatformSetPixelFormat(PlatformDeviceContext* dc);
PlatformGLContext* PlatformCreateContext(PlatformDeviceContext* dc);
bool PlatformMakeCurrent(PlatformDeviceContext* dc, PlatformGLContext* rc);
// Buffer swaps of the current context wait for this many display refreshes;
// 0: never wait. Until set, the driver's default holds.
void PlatformSetSwapInterval(int interval);

bool PlatformReleaseCurrent();
bool PlatformDeleteContext(PlatformGLContext* rc);
bool PlatformReleaseDeviceContext(PlatformWindow* window, PlatformDeviceContext* dc);
bool PlatformDestroyWindow(PlatformWindow* window);

bool PlatformHasCurrentContext();
void PlatformSwapBuffers(PlatformDeviceContext* dc);
void PlatformSetWindowTitle(PlatformWindow* window, const char* title);
const char* PlatformGetWindowTitle(PlatformWindow* window);  // "" for a null window
// The client area in pixels; 0 x 0 for a null window.
void PlatformGetClientSize(PlatformWindow* window, int* width, int* height);

// ---- Events --------------------------------------------------------------

enum class EventKind {
  Other,     // anything the program does not handle
  Quit,      // the end of the main loop (PlatformPostQuit, or a termination signal)
  Close,     // the user asked to close the window (close box, window manager)
  KeyDown,   // key holds a virtual-key code below 256; auto-repeat included
  KeyUp,
  Activate,  // minimised tells whether the window is now minimised; a newly
             // shown window is active, and a restore is followed by a Size
  Size,      // width and height: the new client size in pixels
  PointerMove,      // x and y: the pointer, in client pixels from the top left;
                    // outside the client area (negative, or past its size)
                    // while a button held down in it is held
  LeftButtonDown,   // the left mouse button, at x and y
  LeftButtonUp,
  Wheel,            // notches: turned away from the user (> 0) or towards (< 0)
};

struct PlatformEvent {
  EventKind kind = EventKind::Other;
  int key = 0;
  bool minimised = false;
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  int notches = 0;
};

// Takes one pending event, if there is one; never waits.
bool PlatformPollEvent(PlatformEvent* event);
// Queues a Quit event, which a later PlatformPollEvent returns.
void PlatformPostQuit();

// Virtual-key codes the program reads.
enum VirtualKey : int {
  VK_SHIFT = 16,  // either Shift key
  VK_SPACE = 32,
  VK_ESCAPE = 27,
  VK_F1 = 112,
  VK_F12 = 123,
  VK_NUMPAD0 = 96,
  VK_OEM_4 = 219,  // the key that prints [
  VK_OEM_6 = 221,  // the key that prints ]
  VK_OEM_MINUS = 189,  // the key right of the digit row's 0 (- on a US keyboard)
  VK_OEM_PLUS = 187,   // the key right of that one (= on a US keyboard)
};

// ---- Time -----------------------------------------------------------------

uint32_t PlatformMilliseconds();  // the millisecond clock; wraps after 2^32 ms
uint32_t PlatformTickCount();     // milliseconds since the system started
void PlatformSleep(uint32_t milliseconds);

// Repeatable time: from this call on, the millisecond clock and the tick count
// both read the frames counted by PlatformAdvanceFrameClock at 60 a second
// (frame n at floor(n * 1000 / 60) ms), starting at 0, whatever the machine's
// uptime or speed. A PlatformScript's clocks still come first.
void PlatformUseFrameClock();
// One frame more on the frame clock (nothing while it is not in use).
void PlatformAdvanceFrameClock();

// ---- Files -------------------------------------------------------------------

// The folder that holds the running program's executable, ending in '/';
// "" when it cannot be told.
const char* PlatformExecutableDirectory();

// ---- Screenshots -------------------------------------------------------------

enum class SaveResult { Saved, Exists, Failed };

// Saves the frame just drawn in the current context, read from the back
// buffer (so call it before the swap that shows the frame), over the whole
// client area of `window`, as a PNG at `path`. Never replaces a file: Exists,
// with nothing written, when `path` is taken. Failed: *reason says why (the
// system's or the PNG writer's words), and no file is left behind.
SaveResult PlatformSaveScreenshot(PlatformWindow* window, const char* path, std::string* reason);

// The user's pictures folder, without a trailing '/': what `xdg-user-dir
// PICTURES` names, when it is a folder other than $HOME (its answer when
// nothing is configured); else $HOME/Pictures when that is a folder; else ""
// for the working directory.
std::string PlatformPicturesFolder();

// ---- Bitmap files ---------------------------------------------------------

// The pixels of a bitmap file as a 24-bit bottom-up BMP holds them: 3 bytes per
// pixel in the order blue, green, red, the bottom row first, each row padded to
// a multiple of 4 bytes (PaddedRowSize(width) bytes a row).
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The bytes of one stored row of a BMP file `width` pixels wide: the row's
// bits rounded up to a multiple of 4 bytes.
constexpr size_t PaddedRowSize(int width, int bitsPerPixel = 24) {
  return (static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32 * 4;
}

constexpr int kMaxBitmapSide = 16384;

// The window's icon, every picture a size of it (window managers pick the one
// they need). Nothing happens for a null window or no pictures.
void PlatformSetWindowIcon(PlatformWindow* window, const std::vector<Bitmap>& pictures);

// Reads any BMP file SDL understands and converts it to the layout above. False
// for a missing, unreadable, truncated or non-bitmap file, for a side above
// kMaxBitmapSide, for a compression other than none, RLE8, RLE4 and bit fields,
// for RLE data without a palette (above 8 bits per pixel), and for a header that
// promises more pixels than the file holds (for RLE data: more than runs of 255
// pixels per two bytes can give). On failure *bitmap is left as it was.
bool PlatformLoadBitmap(const char* path, Bitmap* bitmap);

// The same for a whole bitmap file held in memory (size bytes at bytes), with
// the same checks and results. False for null bytes and for more than 2 GiB.
bool PlatformDecodeBitmap(const uint8_t* bytes, size_t size, Bitmap* bitmap);
