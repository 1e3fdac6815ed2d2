// Where the art files are found when the program is not started from the
// folder that holds Art/: from a build tree, by absolute path, or installed
// and started by a launcher.
#include <filesystem>
#include <string>
#include <system_error>

#include "scene/scene.h"

namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string FindArtFile(const char* path, const std::string& executableDirectory) {
  const std::filesystem::path name(path);
  if (name.is_absolute() || IsFile(name) || executableDirectory.empty()) {
    return path;
  }
  const std::filesystem::path programFolder(executableDirectory);
  const std::filesystem::path candidates[] = {
      programFolder / name,
      programFolder / ".." / "share" / "glarescope" / name,
  };
  for (const std::filesystem::path& candidate : candidates) {
    if (IsFile(candidate)) {
      return candidate.lexically_normal().string();
    }
  }
  return path;
}
