// What the demo says about a file it watches while it runs (a flare file, a
// lens file): a line on standard error, and the same words for the overlay.
#pragma once

#include <cstddef>
#include <string>

// "loaded PATH: N elements" ("1 element"), for a file read and taken.
std::string LoadedFileMessage(const std::string& path, int elements);
// "PATH:0: cannot be opened (REASON)", REASON the system's words for `error`
// (an errno value).
std::string CannotOpenMessage(const std::string& path, int error);

// Writes "glarescope: MESSAGE" on standard error.
void ReportFileMessage(const std::string& message);
// Copies `message` about the file at `path` into `shown` (size bytes, cut to
// fit) for the overlay, with the file's name in place of its path where the
// message starts with the path or with "loaded " and the path.
void ShowFileMessage(const std::string& path, const std::string& message, char* shown,
                     size_t size);
// Reports `message` about the file at `path` on standard error, and copies it
// into `shown` (size bytes, cut to fit) for the overlay, with the file's name
// in place of its path when the message starts with the path.
void ReportFileProblem(const std::string& path, const std::string& message, char* shown,
                       size_t size);
