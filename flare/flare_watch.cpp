#include "flare/flare_watch.h"

#include <sys/stat.h>

#include <cerrno>

#include "flare/flare_chain.h"
#include "flare/flare_file.h"
#include "platform/platform.h"
#include "state/file_messages.h"
#include "state/state.h"

namespace {

// What a look at the file saw; `present` false when it could not be seen,
// `error` then the reason (an errno value).
struct FileStamp {
  bool present = false;
  long long modifiedNs = 0;
  long long size = 0;
  int error = 0;

  bool operator==(const FileStamp& other) const {
    return present == other.present && modifiedNs == other.modifiedNs && size == other.size;
  }
};

struct FlareWatch {
  bool watching = false;
  bool looked = false;  // a look has been taken since watching began
  std::string path;
  uint32_t lastLook = 0;
  FileStamp stamp;
};

FlareWatch g_Watch;

FileStamp Look(const std::string& path) {
  struct stat info;
  FileStamp stamp;
  if (stat(path.c_str(), &info) == 0) {
    stamp.present = true;
    stamp.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                       info.st_mtim.tv_nsec;
    stamp.size = static_cast<long long>(info.st_size);
  } else {
    stamp.error = errno;
  }
  return stamp;
}

void ShowProblem(const std::string& message) {
  ReportFileProblem(g_Watch.path, message, g_FlareFileMessage, sizeof g_FlareFileMessage);
}

// A file missing at the first look was never there; missing later, it has gone.
void ReadWatchedFile(bool first) {
  FlareChain chain;
  std::string error;
  if (!g_Watch.stamp.present) {
    ShowProblem(first ? CannotOpenMessage(g_Watch.path, g_Watch.stamp.error)
                      : g_Watch.path + ":0: has gone; the flare stays as it was");
  } else if (ReadFlareFile(g_Watch.path, &chain, &error)) {
    g_FlareChain = chain;
    g_FlareFileMessage[0] = '\0';
    ReportFileMessage(LoadedFileMessage(g_Watch.path, chain.count));
  } else {
    ShowProblem(error);
  }
}

}  // namespace

void WatchFlareFile(const std::string& path) {
  g_Watch = FlareWatch{};
  g_Watch.watching = true;
  g_Watch.path = path;
}

void StopWatchingFlareFile() { g_Watch = FlareWatch{}; }

void PollFlareFile() {
  if (!g_Watch.watching) {
    return;
  }
  const uint32_t now = PlatformMilliseconds();
  if (g_Watch.looked && now - g_Watch.lastLook < kFlareWatchIntervalMs) {
    return;
  }
  const bool first = !g_Watch.looked;
  g_Watch.looked = true;
  g_Watch.lastLook = now;
  const FileStamp stamp = Look(g_Watch.path);
  if (first || !(stamp == g_Watch.stamp)) {
    g_Watch.stamp = stamp;
    ReadWatchedFile(first);
  }
}
