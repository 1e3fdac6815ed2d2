#include "flare/lens_watch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "flare/file_watch.h"
#include "flare/flare_file.h"
#include "flare/flare_textures.h"
#include "flare/lens_chain.h"
#include "flare/lens_refit.h"
#include "optics/lens_file.h"
#include "optics/lens_numbers.h"
#include "state/file_messages.h"
#include "state/state.h"

namespace {

LensOverrides g_LensOverrides;
// While PollLensFile looks with `behind`: a lens read while one is in use is
// fitted behind the frames.
bool g_FitBehind = false;
std::string g_RefitPath;  // the file whose lens is being fitted behind the frames

std::string CannotBuildMessage(const std::string& path) {
  return path + ":0: its ghosts cannot be built";
}

std::string LoadedLensMessage(const std::string& path) {
  return "loaded " + path + ": " + LensNumbersText(LensInUseLens()) + ", " +
         GhostCountText(LensGhostCount());
}

}  // namespace

void SetLensOverrides(const LensOverrides& overrides) { g_LensOverrides = overrides; }

void ResetLensOverrides() { g_LensOverrides = LensOverrides{}; }

bool ReadLensWithOverrides(const std::string& path, Lens* lens, std::string* error) {
  char message[kLensFileMessageSize];
  if (!ReadLensFile(path.c_str(), lens, message, sizeof message)) {
    *error = message;
    return false;
  }
  ApplyLensOverrides(g_LensOverrides, lens);
  return true;
}

bool ReadLensIntoUse(const std::string& path, std::string* error) {
  static Lens lens;  // large: kept off the stack
  if (!ReadLensWithOverrides(path, &lens, error)) {
    return false;
  }
  if (!UseLens(lens)) {
    *error = CannotBuildMessage(path);
    return false;
  }
  *error = LoadedLensMessage(path);
  return true;
}

namespace {

// The watch's reader: with a lens in use and g_FitBehind, the file's lens is
// fitted behind the frames (BeginLensRefit) and "PATH: fitting its ghosts"
// said; else ReadLensIntoUse.
bool ReadWatchedLens(const std::string& path, std::string* said) {
  if (!g_FitBehind || !LensInUse()) {
    return ReadLensIntoUse(path, said);
  }
  static Lens lens;  // large: kept off the stack
  if (!ReadLensWithOverrides(path, &lens, said)) {
    return false;
  }
  if (!BeginLensRefit(lens)) {
    *said = CannotBuildMessage(path);
    return false;
  }
  g_RefitPath = path;
  *said = path + ": fitting its ghosts, the lens in use drawn till then";
  return true;
}

}  // namespace

std::string PrintedLensFlare() {
  static FlareChain chain;  // large: kept off the stack
  FillLensChain(kPrintedLightTan, kLensLightDistance, &chain);
  const FlareIris iris = {g_FlareAperture, g_FlareApertureOpening, g_FlareFNumber,
                          g_FlareFocalLengthMm};
  return FormatFlareChain(chain, &iris);
}

namespace {

// What a good file gave stays on the overlay: the lens's own numbers.
FileWatch g_LensWatch(ReadWatchedLens, "the flare", g_LensFileMessage, sizeof g_LensFileMessage,
                      true);

}  // namespace

void WatchLensFile(const std::string& path) { g_LensWatch.Watch(path); }

std::string WatchedLensFile() { return g_LensWatch.Path(); }

namespace {

namespace fs = std::filesystem;

const char* const kLensFileExtensions[] = {".toml", ".dat", ".zmx"};

bool IsLensFileName(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return false;
  }
  std::string extension = name.substr(dot);
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return std::find(std::begin(kLensFileExtensions), std::end(kLensFileExtensions), extension) !=
         std::end(kLensFileExtensions);
}

// The names of the lens files in `folder`, sorted; empty when it cannot be read.
std::vector<std::string> LensFileNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code kind;
    const std::string name = entry->path().filename().string();
    if (entry->is_regular_file(kind) && IsLensFileName(name)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string NeighbourLensFile(const std::string& path, int step) {
  std::error_code error;
  const bool isFolder = fs::is_directory(path, error);
  const fs::path folder = isFolder ? fs::path(path) : fs::path(path).parent_path();
  const std::vector<std::string> names = LensFileNames(folder.empty() ? fs::path(".") : folder);
  if (names.empty() || step == 0) {
    return names.empty() ? std::string() : path;
  }
  const long count = static_cast<long>(names.size());
  long index = 0;
  if (isFolder) {
    index = step > 0 ? 0 : count - 1;
  } else {
    const std::string name = fs::path(path).filename().string();
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    const long position = at - names.begin();
    const bool listed = at != names.end() && *at == name;
    // Unlisted, the name sits between two: one step either way lands on them.
    const long from = listed || step < 0 ? position : position - 1;
    index = ((from + step) % count + count) % count;
  }
  return (folder / names[static_cast<size_t>(index)]).string();
}

void SwitchLensFile(const std::string& path) {
  if (LensInUse()) {
    WantLensFNumber(LensFNumber());
  }
  AbandonLensRefit();  // the file it was read from is watched no more
  g_LensWatch.Watch(path);
}

void StopWatchingLensFile() {
  AbandonLensRefit();
  g_LensWatch.Stop();
}

void ResetLensWatchState() {
  g_FitBehind = false;
  g_RefitPath.clear();
}

void PollLensFile(bool behind) {
  if (LensRefitting()) {
    if (FinishLensRefit()) {
      const std::string said = LoadedLensMessage(g_RefitPath);
      ShowFileMessage(g_RefitPath, said, g_LensFileMessage, sizeof g_LensFileMessage);
      ReportFileMessage(said);
    }
    return;  // the file is looked at again once the lens fitted from it is in use
  }
  g_FitBehind = behind;
  g_LensWatch.Poll();
  g_FitBehind = false;
}
