/*
 * Polls one file with stat and hands it to a reader callback when its presence, modification time
 * or size differs from the last stamp. Watch clears the earlier state, so the next Poll counts as
 * a first look and reads at once; later ones wait out the interval. What the reader says goes to
 * standard error and, for problems or on request, to the overlay's buffer.
 */
#include "flare/file_watch.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/platform.h"
#include "state/file_messages.h"

namespace {

FileWatch::Stamp Look(const std::string& path) {
  struct stat info;
  FileWatch::Stamp stamp;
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

}  // namespace

FileWatch::FileWatch(WatchedFileReader read, const char* kept, char* message, size_t messageSize,
                     bool showLoaded)
    : m_Read(read),
      m_Kept(kept),
      m_Message(message),
      m_MessageSize(messageSize),
      m_ShowLoaded(showLoaded) {}

void FileWatch::Watch(const std::string& path) {
  Stop();
  m_Watching = true;
  m_Path = path;
}

void FileWatch::Stop() {
  m_Watching = false;
  m_Looked = false;
  m_Path.clear();
  m_LastLook = 0;
  m_Stamp = Stamp{};
}

// Standard error has the whole path; the overlay's short line the file's name.
void FileWatch::ReadFile(bool first) {
  std::string said;
  if (!m_Stamp.present) {
    said = first ? CannotOpenMessage(m_Path, m_Stamp.error)
                 : m_Path + ":0: has gone; " + m_Kept + " stays as it was";
  } else if (m_Read(m_Path, &said)) {
    m_Message[0] = '\0';
    if (m_ShowLoaded) {
      ShowFileMessage(m_Path, said, m_Message, m_MessageSize);
    }
    ReportFileMessage(said);
    return;
  }
  ReportFileProblem(m_Path, said, m_Message, m_MessageSize);
}

void FileWatch::Poll() {
  if (!m_Watching) {
    return;
  }
  const uint32_t now = PlatformMilliseconds();
  // Unsigned subtraction survives the clock's wrap: a last look at 4294967200 and now at 404 give
  // 500, so a look is due.
  if (m_Looked && now - m_LastLook < kFileWatchIntervalMs) {
    return;
  }
  const bool first = !m_Looked;
  m_Looked = true;
  m_LastLook = now;
  const Stamp stamp = Look(m_Path);
  if (first || !(stamp == m_Stamp)) {
    // Stored before the read and whatever its result, so a bad file is reported once and tried
    // again only when its stamp changes.
    m_Stamp = stamp;
    ReadFile(first);
  }
}
