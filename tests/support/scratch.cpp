/*
 * Makes a uniquely named folder that lives as long as its object, and picks the folder for
 * pictures.
 */
#include "tests/support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const char* prefix) {
  std::string pattern = fs::temp_directory_path().string() + "/" + prefix + "-XXXXXX";
  // mkdtemp writes the final name over the X's in place, so the pattern is the real path only
  // after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("no scratch folder at " + pattern);
  }
  m_Path = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(m_Path, ignored);
}

std::string ShotsFolder() {
  const char* shots = std::getenv("GLARESCOPE_SHOTS");
  return shots != nullptr && *shots != '\0' ? shots : fs::temp_directory_path().string();
}
