// The application shell: entry point, main loop, window procedure, and the
// window with its rendering context.
#pragma once

#include <string>

#include "app/command_line.h"
#include "platform/platform.h"
#include "state/state.h"

// Asks for the mode (unless the command line answered), creates the window,
// runs the loop and shuts down.
// Returns the exit status: 0 when the user ended the demo (Escape, a close
// request, SIGINT or SIGTERM), 1 when its window or scene could not be made.
// The camera's start, in degrees as the keys turn it (heading > 0 turned
// right, pitch > 0 pitched down).
struct StartView {
  double heading = 0.0;
  double pitch = 0.0;
};
int WinMain(StartAnswer startAnswer = StartAnswer::Ask, const StartView& view = StartView{});

// --shot: on the frame clock (PlatformUseFrameClock, so every clock starts at
// 0 and the maze's seed is fixed), the first window in windowed mode turned to
// `view`, `frames` frames drawn as the main loop draws them, with the keys and
// the mouse left unread, and the last saved as a PNG at `path` (replacing a
// file there) from the back buffer before its swap, as F12 saves. Returns 0
// when it is saved ("saved FILE" on standard error), 1 with the reason on
// standard error when the window could not be made, the program was asked to
// end first, or the file could not be written.
int TakeShot(const std::string& path, int frames, const StartView& view);

// The main loop's parts, which the benchmarks drive too.
extern const char* const kStartQuestionCaption;
// The start-up question: true for Yes. A question nobody could see counts as
// No, so that the demo then runs in a window.
bool AskFullscreen();
// Takes one pending event: Quit sets *done, any other goes to MainWindowProc.
// False when none was pending.
bool HandlePendingEvent(bool* done);
// The first window: the program's title, 800 x 600, 32 colour bits.
bool OpenFirstWindow(bool fullscreen);
// F1: the window and context go, and come back in the other mode with 16
// colour bits. False when the new window cannot be made.
bool SwitchMode();
// One iteration with nothing pending: a frame while not minimised (a look at
// the watched flare and lens files first, a screenshot F12 asked for before
// the swap; *done set instead when Escape is held), then F1. False when F1's
// window cannot be made.
bool IdleIteration(bool* done);

// Records what one event means for the program: keys, the pointer, its left
// button and the wheel's notches (g_Pointer), the minimised state, size
// changes, a close request.
void MainWindowProc(const PlatformEvent& event);

// Makes the window and its context, hidden and without the scene: the steps
// of CreateMainWindow up to a current context. On false the failure has been
// shown and (except when the video subsystem or the display mode failed)
// everything released.
bool OpenMainWindow(const char* title, int width, int height, int colourBits, bool fullscreen);
// Makes the window, its context and the scene. True when the scene is ready
// and the context current; on false the failure has been shown and (except
// when the video subsystem or the display mode failed) everything released.
bool CreateMainWindow(const char* title, int width, int height, int colourBits, bool fullscreen);
// The program's icon, from Art/Icon16.bmp to Art/Icon128.bmp (found as the
// other art is, read once with the first window); a size that cannot be read
// is left out, without a message.
void SetProgramIcon(PlatformWindow* window);
// Releases whatever exists, reporting each failed release; safe to repeat.
void DestroyMainWindow();
// The end of a run: the scene's GL objects and the maze view while the
// context is still current, then the window (DestroyMainWindow).
void EndProgramWindow();
// The camera turned to `view` (after a window's scene set-up, which resets it).
void AimStartView(const StartView& view);
// Forgets the last window request (title, size, colour bits), as at start.
void ResetMainWindowState();
// Viewport and 45-degree projection for a client size, a side of 0 counting
// as one pixel; leaves an identity model-view as the current matrix.
void ResizeScene(int width, int height);
