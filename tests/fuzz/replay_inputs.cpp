/*
 * Runs a check over the files of a directory, notes aside, then confirms that each committed name
 * was among them. Extra files are replayed too and need no entry in the list.
 */
#include "tests/fuzz/replay_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

void ExpectEveryInputHoldsUp(const char* dir, const std::set<std::string>& committed,
                             InputCheck check) {
  std::set<std::string> replayed;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".md") {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    // EXPECT lets the loop go on, so one run reports every failing file.
    EXPECT_EQ(check(bytes.data(), bytes.size()), "") << entry.path();
    // Recorded even if the check failed, so "missing" means only that the file was absent.
    replayed.insert(entry.path().filename().string());
  }
  for (const std::string& name : committed) {
    EXPECT_EQ(replayed.count(name), 1u) << dir << "/" << name << " is missing";
  }
}
