#include "flare/lens_watch.h"

#include <string>

#include "flare/file_watch.h"
#include "flare/flare_file.h"
#include "flare/flare_textures.h"
#include "flare/lens_chain.h"
#include "optics/lens_file.h"
#include "optics/lens_numbers.h"
#include "state/state.h"

namespace {

LensOverrides g_LensOverrides;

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
    *error = path + ":0: its ghosts cannot be built";
    return false;
  }
  *error = "loaded " + path + ": " + LensNumbersText(lens) + ", " +
           GhostCountText(LensGhostCount());
  return true;
}

std::string PrintedLensFlare() {
  static FlareChain chain;  // large: kept off the stack
  FillLensChain(kPrintedLightTan, kLensLightDistance, &chain);
  const FlareIris iris = {g_FlareAperture, g_FlareApertureOpening};
  return FormatFlareChain(chain, &iris);
}

namespace {

// What a good file gave stays on the overlay: the lens's own numbers.
FileWatch g_LensWatch(ReadLensIntoUse, "the flare", g_LensFileMessage, sizeof g_LensFileMessage,
                      true);

}  // namespace

void WatchLensFile(const std::string& path) { g_LensWatch.Watch(path); }

void StopWatchingLensFile() { g_LensWatch.Stop(); }

void PollLensFile() { g_LensWatch.Poll(); }
