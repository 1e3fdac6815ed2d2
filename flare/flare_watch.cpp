/*
 * Connects a FileWatch to the flare: the watch is given TakeFlareFile, which parses the file and
 * replaces g_FlareChain on success.
 */
#include "flare/flare_watch.h"

#include "flare/file_watch.h"
#include "flare/flare_chain.h"
#include "flare/flare_file.h"
#include "flare/flare_textures.h"
#include "state/file_messages.h"
#include "state/state.h"

namespace {

bool TakeFlareFile(const std::string& path, std::string* message) {
  static FlareChain chain;  // large: kept off the stack
  FlareIris iris;
  // Parses into the local chain and returns before any global is touched, so a bad file leaves the
  // flare in use as it was.
  if (!ReadFlareFile(path, &chain, message, &iris)) {
    return false;
  }
  g_FlareChain = chain;
  SetFlareAperture(iris.shape, iris.opening);
  *message = LoadedFileMessage(path, chain.count);
  return true;
}

FileWatch g_FlareWatch(TakeFlareFile, "the flare", g_FlareFileMessage, sizeof g_FlareFileMessage);

}  // namespace

void WatchFlareFile(const std::string& path) { g_FlareWatch.Watch(path); }

void StopWatchingFlareFile() { g_FlareWatch.Stop(); }

void PollFlareFile() { g_FlareWatch.Poll(); }
