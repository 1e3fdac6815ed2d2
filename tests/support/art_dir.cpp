/*
 * Copies Art/ from the current directory into a scratch folder, edits that copy and makes the
 * folder current until destruction, so relative Art/ paths reach the copy.
 */
#include "tests/support/art_dir.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// m_Path is read from m_Folder, so m_Folder must stay declared before it in the class.
ArtDirectory::ArtDirectory(const std::vector<std::string>& removed,
                           const std::map<std::string, std::string>& replaced)
    : m_Previous(fs::current_path().string()), m_Path(m_Folder.path()) {
  // Without the recursive option this copies the files directly in Art/ but not its subfolders.
  fs::copy(fs::path(m_Previous) / "Art", fs::path(m_Path) / "Art");
  for (const std::string& name : removed) {
    fs::remove(fs::path(m_Path) / "Art" / name);
  }
  for (const auto& [name, bytes] : replaced) {
    std::ofstream(fs::path(m_Path) / "Art" / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  fs::current_path(m_Path);
}

// The body runs before the members are destroyed, so the process has left the folder by the time
// m_Folder goes.
ArtDirectory::~ArtDirectory() {
  fs::current_path(m_Previous);  // the folder itself goes with m_Folder
}
