// The program's one window with its OpenGL rendering context, the fullscreen
// display mode, and the projection for a client size.
#include <GL/gl.h>
#include <GL/glu.h>

#include "app/app.h"
#include "scene/scene.h"

namespace {

struct WindowRequest {
  const char* title;
  int width;
  int height;
  int colourBits;
};

WindowRequest g_Request;

const bool kMainWindowResetAdded = AddStateReset(ResetMainWindowState);

void ShowError(const char* text, BoxIcon icon = BoxIcon::Exclamation) {
  PlatformMessageBox(text, "ERROR", BoxButtons::Ok, icon);
}

void ShowShutdownError(const char* text) {
  PlatformMessageBox(text, "SHUTDOWN ERROR", BoxButtons::Ok, BoxIcon::Information);
}

// False when fullscreen was refused and the user chose not to go on windowed.
// A question nobody could see counts as Yes, so that the demo still runs.
bool EnterFullscreenOrFallBack() {
  if (PlatformChangeDisplayMode(g_Request.width, g_Request.height, g_Request.colourBits)) {
    return true;
  }
  const BoxAnswer answer = PlatformMessageBox(
      "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode "
      "Instead?",
      "Korvel GL", BoxButtons::YesNo, BoxIcon::Exclamation);
  if (answer != BoxAnswer::Yes && answer != BoxAnswer::Failed) {
    ShowError("Program Will Now Close.", BoxIcon::Stop);
    return false;
  }
  g_Fullscreen = false;
  return true;
}

bool ChoosePixelFormat() { return PlatformChoosePixelFormat(g_Request.colourBits); }

bool CreateWindow() {
  g_hWnd = PlatformCreateWindow(g_Request.title, g_Request.width, g_Request.height, g_Fullscreen);
  return g_hWnd != nullptr;
}

bool GetDeviceContext() {
  g_hDC = PlatformGetDeviceContext(g_hWnd);
  return g_hDC != nullptr;
}

bool SetPixelFormat() { return PlatformSetPixelFormat(g_hDC); }

bool CreateContext() {
  g_hRC = PlatformCreateContext(g_hDC);
  return g_hRC != nullptr;
}

bool MakeCurrent() { return PlatformMakeCurrent(g_hDC, g_hRC); }

// The steps after the display mode, each with the message of its failure.
// SDL applies the pixel format when it makes the window, so the format is
// chosen first.
struct CreationStep {
  bool (*run)();
  const char* failure;
};

const CreationStep kCreationSteps[] = {
    {ChoosePixelFormat, "Can't Find A Suitable PixelFormat."},
    {CreateWindow, "Window Creation Error."},
    {GetDeviceContext, "Can't Create A GL Device Context."},
    {SetPixelFormat, "Can't Set The PixelFormat."},
    {CreateContext, "Can't Create A GL Rendering Context."},
    {MakeCurrent, "Can't Activate The GL Rendering Context."},
};

// Releases everything, then tells the user why the window could not be made.
bool FailCreation(const char* message) {
  DestroyMainWindow();
  ShowError(message);
  return false;
}

}  // namespace

void ResetMainWindowState() { g_Request = WindowRequest{}; }

bool OpenMainWindow(const char* title, int width, int height, int colourBits, bool fullscreen) {
  g_Request = {title, width, height, colourBits};
  g_Fullscreen = fullscreen;
  g_hInstance = PlatformStartVideo();
  if (!g_hInstance) {
    ShowError("Failed To Register The Window Class.");
    return false;
  }
  if (g_Fullscreen && !EnterFullscreenOrFallBack()) {
    return false;
  }
  if (g_Fullscreen) {
    PlatformShowCursor(false);
  }
  for (const CreationStep& step : kCreationSteps) {
    if (!step.run()) {
      return FailCreation(step.failure);
    }
  }
  return true;
}

bool CreateMainWindow(const char* title, int width, int height, int colourBits, bool fullscreen) {
  if (!OpenMainWindow(title, width, height, colourBits, fullscreen)) {
    return false;
  }
  SetProgramIcon(g_hWnd);
  PlatformShowWindow(g_hWnd);
  ResizeScene(width, height);
  if (!InitScene()) {
    return FailCreation("Initialization Failed.");
  }
  return true;
}

void DestroyMainWindow() {
  if (g_Fullscreen) {
    PlatformRestoreDisplayMode();
    PlatformShowCursor(true);
  }
  if (g_hRC != nullptr) {
    if (!PlatformReleaseCurrent()) {
      ShowShutdownError("Release Of DC And RC Failed.");
    }
    if (!PlatformDeleteContext(g_hRC)) {
      ShowShutdownError("Release Rendering Context Failed.");
    }
    g_hRC = nullptr;
  }
  if (g_hDC != nullptr) {
    if (!PlatformReleaseDeviceContext(g_hWnd, g_hDC)) {
      ShowShutdownError("Release Device Context Failed.");
    }
    g_hDC = nullptr;
  }
  if (g_hWnd != nullptr) {
    if (!PlatformDestroyWindow(g_hWnd)) {
      ShowShutdownError("Could Not Release hWnd.");
    }
    g_hWnd = nullptr;
  }
  if (!PlatformStopVideo()) {
    ShowShutdownError("Could Not Unregister Class.");
  }
  g_hInstance = false;
}

void ResizeScene(int width, int height) {
  // A side of 0 counts as one pixel: a zero height would divide by zero, and
  // GLU ignores a zero aspect and would leave the identity as the projection.
  if (height == 0) {
    height = 1;
  }
  if (width == 0) {
    width = 1;
  }
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
