// SDL stays behind the platform layer: no source file outside platform/
// includes an SDL header. The one other place allowed is tests/platform/,
// whose tests feed SDL events to the layer and check what it makes of them.
// tests/support needs no SDL: it picks the offscreen driver through the
// environment and makes its window through the platform layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kAllowedFolders[] = {"platform/", "tests/platform/"};
const std::set<std::string> kSourceExtensions = {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp"};

// Skips blanks from `at`.
size_t SkipBlanks(const std::string& line, size_t at) {
  return std::min(line.find_first_not_of(" \t", at), line.size());
}

// Skips blanks from `at`, then takes `word` if it comes next.
bool Take(const std::string& line, size_t& at, const std::string& word) {
  at = SkipBlanks(line, at);
  if (line.compare(at, word.size(), word) != 0) {
    return false;
  }
  at += word.size();
  return true;
}

// An include directive naming an SDL header: <SDL.h>, "SDL_video.h", <SDL2/...>.
bool IncludesSdl(const std::string& line) {
  size_t at = 0;
  if (!Take(line, at, "#") || !Take(line, at, "include")) {
    return false;
  }
  const size_t open = SkipBlanks(line, at);
  if (open == line.size() || (line[open] != '<' && line[open] != '"')) {
    return false;
  }
  const size_t name = open + 1;
  for (const char* start : {"SDL2/", "SDL.", "SDL_"}) {
    if (line.compare(name, std::strlen(start), start) == 0) {
      return true;
    }
  }
  return false;
}

bool FileIncludesSdl(const fs::path& path) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (IncludesSdl(line)) {
      return true;
    }
  }
  return false;
}

// Hidden folders and build trees (a folder holding CMakeCache.txt) are not sources.
bool IsSkippedFolder(const fs::path& folder) {
  return folder.filename().string().rfind('.', 0) == 0 || fs::exists(folder / "CMakeCache.txt");
}

// The source files under root that include an SDL header, relative to root.
std::vector<std::string> FilesIncludingSdl(const fs::path& root) {
  std::vector<std::string> files;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::end(entry); ++entry) {
    if (entry->is_directory()) {
      if (IsSkippedFolder(entry->path())) {
        entry.disable_recursion_pending();
      }
    } else if (kSourceExtensions.count(entry->path().extension().string()) != 0 &&
               FileIncludesSdl(entry->path())) {
      files.push_back(fs::relative(entry->path(), root).generic_string());
    }
  }
  return files;
}

bool InAllowedFolder(const std::string& file) {
  for (const char* folder : kAllowedFolders) {
    if (file.rfind(folder, 0) == 0) {
      return true;
    }
  }
  return false;
}

TEST(SdlBoundary, NoFileOutsideThePlatformLayerIncludesSdl) {
  const std::vector<std::string> files = FilesIncludingSdl(GLARESCOPE_SOURCE_DIR);
  // The scan itself works: the SDL backend is found.
  EXPECT_NE(std::find(files.begin(), files.end(), "platform/platform_sdl.cpp"), files.end());
  for (const std::string& file : files) {
    EXPECT_TRUE(InAllowedFolder(file)) << file << " includes an SDL header";
  }
}

struct LineCase {
  const char* line;
  bool includesSdl;
};

TEST(SdlBoundary, TellsSdlIncludesFromOtherLines) {
  const LineCase cases[] = {
      {"#include <SDL2/SDL.h>", true},
      {"#include \"SDL.h\"", true},
      {"  #  include <SDL_video.h>", true},
      {"#include \"SDL2/SDL_opengl.h\"", true},
      {"#include \"platform/keymap_sdl.h\"", false},
      {"#include <GL/gl.h>", false},
      {"// #include <SDL2/SDL.h>", false},
      {"const char* kName = \"SDL.h\";", false},
      {"#include<SDL.h>", true},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(IncludesSdl(c.line), c.includesSdl) << c.line;
  }
}

}  // namespace
