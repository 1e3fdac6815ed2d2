// Test support: a real window and GL context, bare or the program's own.
#pragma once

#include "driver/poses.h"
#include "platform/platform.h"

// An 800 x 600 window with a current GL context on the offscreen driver, made
// by the program's own OpenMainWindow (so without the scene set-up), its
// viewport the whole window. It is the program's window while it lives
// (g_hWnd, g_hDC, g_hRC).
class TestGlWindow {
 public:
  explicit TestGlWindow(int width = 800, int height = 600, int colourBits = 32);
  ~TestGlWindow();
  TestGlWindow(const TestGlWindow&) = delete;
  TestGlWindow& operator=(const TestGlWindow&) = delete;

  bool ok() const { return m_Ok; }

 private:
  bool m_Ok = false;
};

// The program's own first window with its whole scene, opened in a pose by
// the headless driver (OpenPosedWindow), for as long as it lives; on going it
// ends the maze view and the window as the program's shutdown does.
class TestProgramWindow {
 public:
  explicit TestProgramWindow(const Pose& pose);
  ~TestProgramWindow();
  TestProgramWindow(const TestProgramWindow&) = delete;
  TestProgramWindow& operator=(const TestProgramWindow&) = delete;

  bool ok() const { return m_Ok; }

 private:
  bool m_Ok = false;
};
