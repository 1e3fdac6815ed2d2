// Where the art files are found when the program is not started from the
// folder that holds Art/: from a build tree, by absolute path, or installed
// and started by a launcher.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "scene/scene.h"

namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<std::string> ArtSearchPlaces(const char* path, const std::string& executableDirectory) {
  const std::filesystem::path name(path);
  std::vector<std::string> places = {path};
  if (name.is_absolute() || executableDirectory.empty()) {
    return places;
  }
  const std::filesystem::path programFolder(executableDirectory);
  for (const std::filesystem::path& candidate : {
           programFolder / name,
           programFolder / ".." / "share" / "glarescope" / name,
       }) {
    places.push_back(candidate.lexically_normal().string());
  }
  return places;
}

std::string FindArtFile(const char* path, const std::string& executableDirectory) {
  for (const std::string& place : ArtSearchPlaces(path, executableDirectory)) {
    if (IsFile(place)) {
      return place;
    }
  }
  return path;
}

void ReportArtNotFound(const char* path, const std::string& executableDirectory) {
  std::fprintf(stderr, "glarescope: %s not found; looked in order at:\n", path);
  for (const std::string& place : ArtSearchPlaces(path, executableDirectory)) {
    std::fprintf(stderr, "  %s\n", place.c_str());
  }
}
