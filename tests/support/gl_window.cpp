#include "tests/support/gl_window.h"

#include <GL/gl.h>

#include "app/app.h"

TestGlWindow::TestGlWindow(int width, int height, int colourBits) {
  m_Ok = OpenMainWindow("test", width, height, colourBits, false);
  if (m_Ok) {
    glViewport(0, 0, width, height);
  }
}

TestGlWindow::~TestGlWindow() { DestroyMainWindow(); }

BoxRecorder::BoxRecorder(BoxAnswer answer, std::vector<BoxAnswer> answers)
    : m_Answers(std::move(answers)), m_Default(answer) {
  PlatformTestSeam().messageBox = [this](const char* text, const char* caption,
                                         BoxButtons buttons, BoxIcon icon) {
    m_Boxes.push_back({text, caption, buttons, icon});
    if (m_Answers.empty()) {
      return m_Default;
    }
    const BoxAnswer next = m_Answers.front();
    m_Answers.erase(m_Answers.begin());
    return next;
  };
}

BoxRecorder::~BoxRecorder() { PlatformTestSeam() = PlatformSeam{}; }

std::vector<std::string> BoxRecorder::texts() const {
  std::vector<std::string> texts;
  for (const RecordedBox& box : m_Boxes) {
    texts.push_back(box.text);
  }
  return texts;
}
