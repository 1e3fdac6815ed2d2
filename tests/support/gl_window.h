// Test support: a real window and GL context, and recorded message boxes.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_seam.h"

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

struct RecordedBox {
  std::string text;
  std::string caption;
  BoxButtons buttons;
  BoxIcon icon;
};

// Answers every box with `answer` (or the next of `answers` while any are
// left) and records what was shown. Resets the whole seam when it goes.
class BoxRecorder {
 public:
  explicit BoxRecorder(BoxAnswer answer = BoxAnswer::Ok, std::vector<BoxAnswer> answers = {});
  ~BoxRecorder();
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  const std::vector<RecordedBox>& boxes() const { return m_Boxes; }
  std::vector<std::string> texts() const;

 private:
  std::vector<RecordedBox> m_Boxes;
  std::vector<BoxAnswer> m_Answers;
  BoxAnswer m_Default;
};

// Keeps the GL driver libraries loaded so that leak reports can name them.
void PinGlDrivers();
