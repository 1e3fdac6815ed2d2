// The application shell: entry point, main loop, window procedure, and the
// window with its rendering context.
#pragma once

#include "app/command_line.h"
#include "platform/platform.h"
#include "state/state.h"

// Asks for the mode (unless the command line answered), creates the window,
// runs the loop and shuts down.
// Returns the exit status: 0 when the user ended the demo (Escape, a close
// request, SIGINT or SIGTERM), 1 when its window or scene could not be made.
int WinMain(StartAnswer startAnswer = StartAnswer::Ask);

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
// Forgets the last window request (title, size, colour bits), as at start.
void ResetMainWindowState();
// Viewport and 45-degree projection for a client size, a side of 0 counting
// as one pixel; leaves an identity model-view as the current matrix.
void ResizeScene(int width, int height);
