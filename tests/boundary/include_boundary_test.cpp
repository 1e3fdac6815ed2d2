// The house's rules, checked on the source files themselves:
// - SDL stays behind the platform layer: no source file outside platform/
//   includes an SDL header. The other places allowed are tests/platform/,
//   whose tests feed SDL events to the layer and check what it makes of them,
//   and the bench's minimal SDL program, which the start-up is measured against.
//   tests/support needs no SDL: it picks the offscreen driver through the
//   environment and makes its window through the platform layer.
// - The application shell stands on top: nothing of the program outside app/
//   includes app/app.h. What drives the shell may: the bench, the tools that
//   run the main loop, and the tests.
// - The headless driver (driver/) drives the shell, so it stands beside app/
//   and above it: only the bench, the tools and the tests include its headers.
// - The optics are pure arithmetic at the bottom: nothing in optics/ includes
//   GL, SDL or a header of another of the program's folders.
// - The tests' exact trace (tests/optics/exact_*) judges the program's optics,
//   so it shares none of their code: of the program it includes only
//   optics/lens.h, the lens's data.
// - The shared state is the ground floor of the drawing program: state/
//   includes only the layers beneath it (platform/ and optics/), whose resets
//   it calls; the subsystems above add theirs to it instead.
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

struct IncludeRule {
  const char* what;                      // for the failure message
  bool (*names)(const std::string& header);  // the headers the rule is about
  std::vector<const char*> allowedFolders;   // where they may be included
};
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

// The header an include directive names, "" for any other line.
std::string IncludedHeader(const std::string& line) {
  size_t at = 0;
  if (!Take(line, at, "#") || !Take(line, at, "include")) {
    return "";
  }
  const size_t open = SkipBlanks(line, at);
  if (open == line.size() || (line[open] != '<' && line[open] != '"')) {
    return "";
  }
  const size_t close = line.find(line[open] == '<' ? '>' : '"', open + 1);
  return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// An SDL header: <SDL.h>, "SDL_video.h", <SDL2/...>.
bool IsSdlHeader(const std::string& header) {
  for (const char* start : {"SDL2/", "SDL.", "SDL_"}) {
    if (header.compare(0, std::strlen(start), start) == 0) {
      return true;
    }
  }
  return false;
}

bool IsAppHeader(const std::string& header) { return header == "app/app.h"; }

bool IsDriverHeader(const std::string& header) { return header.rfind("driver/", 0) == 0; }

bool IncludesSdl(const std::string& line) { return IsSdlHeader(IncludedHeader(line)); }

const IncludeRule kSdlRule = {"an SDL header", IsSdlHeader,
                              {"platform/", "tests/platform/", "bench/minimal_sdl.cpp"}};
const IncludeRule kAppRule = {"app/app.h", IsAppHeader,
                               {"app/", "driver/", "bench/", "tools/", "tests/"}};
const IncludeRule kDriverRule = {"a header of the driver's", IsDriverHeader,
                                 {"driver/", "bench/", "tools/", "tests/"}};

// The tools and the bench stand on top: nothing else includes them.
bool IsToolOrBenchHeader(const std::string& header) {
  return header.rfind("tools/", 0) == 0 || header.rfind("bench/", 0) == 0;
}
const IncludeRule kTopRule = {"a header of tools/ or bench/", IsToolOrBenchHeader,
                              {"tools/", "bench/", "tests/"}};

bool FileIncludes(const fs::path& path, const IncludeRule& rule) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (rule.names(IncludedHeader(line))) {
      return true;
    }
  }
  return false;
}

// Hidden folders and build trees (a folder holding CMakeCache.txt) are not sources.
bool IsSkippedFolder(const fs::path& folder) {
  return folder.filename().string().rfind('.', 0) == 0 || fs::exists(folder / "CMakeCache.txt");
}

// The source files under root that include a header of the rule's, relative to root.
std::vector<std::string> FilesIncluding(const fs::path& root, const IncludeRule& rule) {
  std::vector<std::string> files;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::end(entry); ++entry) {
    if (entry->is_directory()) {
      if (IsSkippedFolder(entry->path())) {
        entry.disable_recursion_pending();
      }
    } else if (kSourceExtensions.count(entry->path().extension().string()) != 0 &&
               FileIncludes(entry->path(), rule)) {
      files.push_back(fs::relative(entry->path(), root).generic_string());
    }
  }
  return files;
}

bool InAllowedFolder(const std::string& file, const IncludeRule& rule) {
  for (const char* folder : rule.allowedFolders) {
    if (file.rfind(folder, 0) == 0) {
      return true;
    }
  }
  return false;
}

// Fails for a file outside the rule's folders; `expectedIncluder` shows that
// the scan finds what it should.
void ExpectRuleHolds(const IncludeRule& rule, const char* expectedIncluder) {
  const std::vector<std::string> files = FilesIncluding(GLARESCOPE_SOURCE_DIR, rule);
  EXPECT_NE(std::find(files.begin(), files.end(), expectedIncluder), files.end());
  for (const std::string& file : files) {
    EXPECT_TRUE(InAllowedFolder(file, rule)) << file << " includes " << rule.what;
  }
}

TEST(SdlBoundary, NoFileOutsideThePlatformLayerIncludesSdl) {
  ExpectRuleHolds(kSdlRule, "platform/platform_sdl.cpp");
}

TEST(AppBoundary, NothingOfTheProgramBelowTheShellIncludesIt) {
  ExpectRuleHolds(kAppRule, "app/main.cpp");
}

TEST(DriverBoundary, OnlyWhatDrivesTheProgramIncludesTheDriver) {
  ExpectRuleHolds(kDriverRule, "bench/bench_scene.cpp");
}

TEST(TopBoundary, NothingBelowTheToolsAndTheBenchIncludesThem) {
  ExpectRuleHolds(kTopRule, "bench/frames.cpp");
}

// A header of GL or of one of the program's folders other than optics/.
bool IsAboveOptics(const std::string& header) {
  for (const char* start : {"GL/", "app/", "state/", "scene/", "geometry/", "camera/", "flare/",
                            "text/", "maze/", "platform/", "driver/", "tools/", "tests/", "bench/"}) {
    if (header.compare(0, std::strlen(start), start) == 0) {
      return true;
    }
  }
  return IsSdlHeader(header);
}

TEST(OpticsBoundary, TheOpticsIncludeNothingAboveThem) {
  const IncludeRule rule = {"GL, SDL or another folder's header", IsAboveOptics, {}};
  const fs::path optics = fs::path(GLARESCOPE_SOURCE_DIR) / "optics";
  ASSERT_TRUE(fs::exists(optics / "starburst.cpp"));
  for (const std::string& file : FilesIncluding(optics, rule)) {
    ADD_FAILURE() << "optics/" << file << " includes " << rule.what;
  }
  EXPECT_TRUE(IsAboveOptics("GL/gl.h"));
  EXPECT_TRUE(IsAboveOptics("flare/flare_textures.h"));
  EXPECT_FALSE(IsAboveOptics("optics/aperture.h"));
  EXPECT_FALSE(IsAboveOptics("kiss_fftnd.h"));
  EXPECT_FALSE(IsAboveOptics("toml++/toml.h"));
}

// What the exact trace may include: the standard library, the lens's data
// and its own headers.
bool IsAllowedInTheOracle(const std::string& header) {
  const bool standard = header.find('/') == std::string::npos && header.find('.') == std::string::npos;
  return standard || header == "optics/lens.h" || header.rfind("tests/optics/exact_", 0) == 0;
}

// The trace's own files: exact_*, its tests (exact_*_test.cpp) aside.
bool IsTheOraclesFile(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string test = "_test" + path.extension().string();
  const bool isTest = name.size() > test.size() && name.compare(name.size() - test.size(), test.size(), test) == 0;
  return name.rfind("exact_", 0) == 0 && !isTest && kSourceExtensions.count(path.extension().string()) != 0;
}

// The headers of `path` that the exact trace may not include.
std::vector<std::string> ForbiddenInTheOracle(const fs::path& path) {
  std::vector<std::string> found;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const std::string header = IncludedHeader(line);
    if (!header.empty() && !IsAllowedInTheOracle(header)) {
      found.push_back(header);
    }
  }
  return found;
}

TEST(OracleBoundary, TheExactTraceIncludesNothingOfTheProgramsButTheLensData) {
  const fs::path folder = fs::path(GLARESCOPE_SOURCE_DIR) / "tests" / "optics";
  ASSERT_TRUE(fs::exists(folder / "exact_trace.cpp"));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!IsTheOraclesFile(entry.path())) continue;
    ++files;
    for (const std::string& header : ForbiddenInTheOracle(entry.path())) {
      ADD_FAILURE() << "tests/optics/" << entry.path().filename().string() << " includes " << header;
    }
  }
  EXPECT_GE(files, 2);
  EXPECT_FALSE(IsTheOraclesFile("tests/optics/exact_trace_test.cpp"));
  EXPECT_TRUE(IsTheOraclesFile("tests/optics/exact_iris.h"));
  EXPECT_TRUE(IsAllowedInTheOracle("cmath"));
  EXPECT_TRUE(IsAllowedInTheOracle("optics/lens.h"));
  EXPECT_TRUE(IsAllowedInTheOracle("tests/optics/exact_iris.h"));
  EXPECT_FALSE(IsAllowedInTheOracle("optics/coating.h"));
  EXPECT_FALSE(IsAllowedInTheOracle("optics/trace3d.h"));
  EXPECT_FALSE(IsAllowedInTheOracle("tests/optics/optics_presets.h"));
  EXPECT_FALSE(IsAllowedInTheOracle("coating.h"));
  EXPECT_FALSE(IsAllowedInTheOracle("math.h"));  // C headers: use the C++ ones
}

// A header of one of the program's folders above state/.
bool IsAboveState(const std::string& header) {
  for (const char* start : {"app/", "scene/", "geometry/", "camera/", "flare/", "text/", "maze/",
                            "driver/", "tools/", "tests/", "bench/"}) {
    if (header.compare(0, std::strlen(start), start) == 0) {
      return true;
    }
  }
  return false;
}

TEST(StateBoundary, TheStateIncludesNothingAboveIt) {
  const IncludeRule rule = {"a header of a folder above state/", IsAboveState, {}};
  const fs::path state = fs::path(GLARESCOPE_SOURCE_DIR) / "state";
  ASSERT_TRUE(fs::exists(state / "state.cpp"));
  for (const std::string& file : FilesIncluding(state, rule)) {
    ADD_FAILURE() << "state/" << file << " includes " << rule.what;
  }
  EXPECT_TRUE(IsAboveState("scene/scene.h"));
  EXPECT_FALSE(IsAboveState("platform/platform.h"));
  EXPECT_FALSE(IsAboveState("optics/starburst.h"));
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

TEST(AppBoundary, TellsTheShellsHeaderFromOthers) {
  EXPECT_TRUE(IsAppHeader(IncludedHeader("#include \"app/app.h\"")));
  EXPECT_TRUE(IsAppHeader(IncludedHeader("  # include <app/app.h>")));
  EXPECT_FALSE(IsAppHeader(IncludedHeader("#include \"state/state.h\"")));
  EXPECT_FALSE(IsAppHeader(IncludedHeader("// #include \"app/app.h\"")));
}

TEST(DriverBoundary, TellsTheDriversHeadersFromOthers) {
  EXPECT_TRUE(IsDriverHeader(IncludedHeader("#include \"driver/driver.h\"")));
  EXPECT_TRUE(IsDriverHeader(IncludedHeader("#include \"driver/poses.h\"")));
  EXPECT_FALSE(IsDriverHeader(IncludedHeader("#include \"tests/support/gl_window.h\"")));
  EXPECT_FALSE(IsDriverHeader(IncludedHeader("#include \"platform/platform_script.h\"")));
}

}  // namespace
