/*
 * Words the messages about a file and sends them two ways: whole to standard error, and with the
 * directory cut off into a caller's buffer; ReportFileProblem does both from one message.
 */
#include "state/file_messages.h"

#include <cstdio>
#include <cstring>

std::string LoadedFileMessage(const std::string& path, int elements) {
  return "loaded " + path + ": " + std::to_string(elements) +
         (elements == 1 ? " element" : " elements");
}

std::string CannotOpenMessage(const std::string& path, int error) {
  return path + ":0: cannot be opened (" + std::strerror(error) + ")";
}

void ReportFileMessage(const std::string& message) {
  std::fprintf(stderr, "glarescope: %s\n", message.c_str());
}

void ShowFileMessage(const std::string& path, const std::string& message, char* shown,
                     size_t size) {
  const size_t slash = path.rfind('/');
  // A path without a slash is already a bare name, so npos here leaves the message whole.
  const size_t at = slash == std::string::npos ? std::string::npos : message.find(path);
  // Only the path where it starts the message or follows "loaded ".
  const bool named = at == 0 || (at != std::string::npos && message.compare(0, at, "loaded ") == 0);
  // For "a/b.toml" in "loaded a/b.toml: 1 element", at is 7 and slash is 1, so the text is "loaded
  // " plus everything from index 9: "loaded b.toml: 1 element".
  const std::string text =
      named ? message.substr(0, at) + message.substr(at + slash + 1) : message;
  std::snprintf(shown, size, "%s", text.c_str());
}

void ReportFileProblem(const std::string& path, const std::string& message, char* shown,
                       size_t size) {
  ReportFileMessage(message);
  ShowFileMessage(path, message, shown, size);
}
