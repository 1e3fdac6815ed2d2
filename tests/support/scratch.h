// Test support: scratch folders and where test pictures go.
#pragma once

#include <string>

// A new empty folder under $TMPDIR (else /tmp), removed with all it holds when
// the object goes, on every path out of the test.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* prefix = "glarescope");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return m_Path; }
  std::string file(const std::string& name) const { return m_Path + "/" + name; }

 private:
  std::string m_Path;
};

// The folder test pictures are saved in: $GLARESCOPE_SHOTS, else $TMPDIR, else /tmp.
std::string ShotsFolder();
