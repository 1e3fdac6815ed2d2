// Test support: runs a test in a temporary working directory holding a copy of
// the repository's Art/ folder, with some files removed or replaced.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

class ArtDirectory {
 public:
  explicit ArtDirectory(const std::vector<std::string>& removed = {},
                        const std::map<std::string, std::string>& replaced = {});
  ~ArtDirectory();
  ArtDirectory(const ArtDirectory&) = delete;
  ArtDirectory& operator=(const ArtDirectory&) = delete;

  const std::string& path() const { return m_Path; }

 private:
  std::string m_Previous;
  ScratchFolder m_Folder{"glarescope-art"};
  std::string m_Path;
};
