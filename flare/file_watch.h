// A file watched while the demo runs: saved, it is read again in the next
// frames; a bad or missing file is shown and changes nothing. Flare files and
// lens files are watched alike, each by a FileWatch of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How often at most a watched file is looked at, in milliseconds of the millisecond clock.
constexpr uint32_t kFileWatchIntervalMs = 500;

// Reads the file at `path` and, when it is good, puts what it holds in use and
// says what it took in *message ("loaded FILE: N elements"). False with
// "FILE:LINE: what is wrong" in *message, leaving what is in use as it was.
using WatchedFileReader = bool (*)(const std::string& path, std::string* message);

class FileWatch {
 public:
  // `read` takes the file in; `kept` names what stays when it is bad ("the
  // flare"); `message` (of `messageSize` bytes) receives what the overlay
  // shows: a problem, and with `showLoaded` also what a good file gave.
  FileWatch(WatchedFileReader read, const char* kept, char* message, size_t messageSize,
            bool showLoaded = false);

  // Watches `path` from now on; the next Poll reads it.
  void Watch(const std::string& path);
  // No file is watched any more; what is in use stays.
  void Stop();
  bool Watching() const { return m_Watching; }
  // The file watched, as Watch was given it; "" while none is.
  std::string Path() const { return m_Watching ? m_Path : std::string(); }

  // Once a frame. Nothing while no file is watched, or within
  // kFileWatchIntervalMs of the last look; else it looks at the file's
  // modification time and size, and when they changed (or the file went or
  // came) reads it. A good file clears the message (or, with showLoaded, sets
  // it to what it took, with the file's name for its path) and says what it
  // took on standard error; a bad or missing one prints the message once on standard
  // error (with the whole path) and sets the overlay's message to it (with the
  // file's name for its path). A file missing at the first look cannot be
  // opened (with the system's reason); one missing later has gone.
  void Poll();

  struct Stamp {
    bool present = false;  // false when the file could not be seen
    long long modifiedNs = 0;
    long long size = 0;
    int error = 0;  // why it could not be seen (an errno value)
    bool operator==(const Stamp& other) const {
      return present == other.present && modifiedNs == other.modifiedNs && size == other.size;
    }
  };

 private:
  void ReadFile(bool first);

  WatchedFileReader m_Read;
  const char* m_Kept;
  char* m_Message;
  size_t m_MessageSize;
  bool m_ShowLoaded;
  bool m_Watching = false;
  bool m_Looked = false;  // a look has been taken since watching began
  std::string m_Path;
  uint32_t m_LastLook = 0;
  Stamp m_Stamp;
};
