// Test support: message boxes answered by script and recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_script.h"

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
