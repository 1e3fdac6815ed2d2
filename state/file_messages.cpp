/*
 * Words the messages about watched files and sends them to standard error, with a shortened copy
 * for the overlay.
 */
#include "state/file_messages.h"

#include <cstdio>
#include <cstring>

std::string LoadedFileMessage(const std::string& path, int elements) {
  return "loaded " + path + ": " + std::to_string(elements) + " elements";
}

std::string CannotOpenMessage(const std::string& path, int error) {
  return path + ":0: cannot be opened (" + std::strerror(error) + ")";
}

void ReportFileMessage(const std::string& message) {
  std::fprintf(stderr, "glarescope: %s\n", message.c_str());
}

void ReportFileProblem(const std::string& path, const std::string& message, char* shown,
                       size_t size) {
  ReportFileMessage(message);
  const size_t slash = path.rfind('/');
  // With path "cfg/a.toml", "cfg/a.toml:3: bad" is shown as "a.toml:3: bad": the slash has the
  // same index in both strings.
  const bool named = slash != std::string::npos && message.compare(0, path.size(), path) == 0;
  std::snprintf(shown, size, "%s", (named ? message.substr(slash + 1) : message).c_str());
}
