/*
 * Ties a window to an object's lifetime: the constructors open it and record success for ok(), and
 * the destructors close it even when opening failed.
 */
#include "tests/support/gl_window.h"

#include <GL/gl.h>

#include "app/app.h"
#include "driver/driver.h"
#include "maze/maze.h"

TestGlWindow::TestGlWindow(int width, int height, int colourBits) {
  m_Ok = OpenMainWindow("test", width, height, colourBits, false);
  if (m_Ok) {
    glViewport(0, 0, width, height);
  }
}

TestGlWindow::~TestGlWindow() { DestroyMainWindow(); }

TestProgramWindow::TestProgramWindow(const Pose& pose) : m_Ok(OpenPosedWindow(pose)) {}

TestProgramWindow::~TestProgramWindow() {
  // The maze view is ended first, while the window still exists.
  ShutdownMazeView();
  DestroyMainWindow();
}
