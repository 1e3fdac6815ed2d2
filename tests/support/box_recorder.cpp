/*
 * Installs a message box handler in the shared ScriptedPlatform that records each box, then
 * returns the queued answers in order and the default once they run out.
 */
#include "tests/support/box_recorder.h"

BoxRecorder::BoxRecorder(BoxAnswer answer, std::vector<BoxAnswer> answers)
    : m_Answers(std::move(answers)), m_Default(answer) {
  // The handler holds `this`, so the recorder has to stay at one address and outlive it; the
  // deleted copy operations and the reset in the destructor see to that.
  ScriptedPlatform().messageBox = [this](const char* text, const char* caption,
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

BoxRecorder::~BoxRecorder() { ScriptedPlatform() = PlatformScript{}; }

std::vector<std::string> BoxRecorder::texts() const {
  std::vector<std::string> texts;
  for (const RecordedBox& box : m_Boxes) {
    texts.push_back(box.text);
  }
  return texts;
}
