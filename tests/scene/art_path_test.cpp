// Where an art file is read from: the working directory first, then beside the
// executable, then in the installed data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

// A prefix with bin/ (the executable's folder) and share/glarescope/, and an
// empty working directory beside them; the test runs in the working directory.
class ArtPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = m_Folder.path();
    fs::create_directories(m_Root / "prefix" / "bin");
    fs::create_directories(m_Root / "work");
    m_Previous = fs::current_path();
    fs::current_path(m_Root / "work");
  }
  void TearDown() override {
    fs::current_path(m_Previous);
  }
  // Creates the file `relative` below the temporary root.
  void Touch(const std::string& relative) {
    const fs::path path = m_Root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "BM";
  }
  std::string Find(const char* path) {
    return FindArtFile(path, (m_Root / "prefix" / "bin").string() + "/");
  }
  std::string Under(const std::string& relative) { return (m_Root / relative).string(); }

  ScratchFolder m_Folder{"glarescope-art-path"};
  fs::path m_Root;
  fs::path m_Previous;
};

TEST_F(ArtPathTest, WorkingDirectoryComesFirst) {
  Touch("work/Art/Font.bmp");
  Touch("prefix/bin/Art/Font.bmp");
  Touch("prefix/share/glarescope/Art/Font.bmp");
  EXPECT_EQ(Find("Art/Font.bmp"), "Art/Font.bmp");
}

TEST_F(ArtPathTest, BesideTheExecutableBeforeTheInstalledFolder) {
  Touch("prefix/bin/Art/Font.bmp");
  Touch("prefix/share/glarescope/Art/Font.bmp");
  EXPECT_EQ(Find("Art/Font.bmp"), Under("prefix/bin/Art/Font.bmp"));
}

TEST_F(ArtPathTest, InstalledFolderLast) {
  Touch("prefix/share/glarescope/Art/Font.bmp");
  EXPECT_EQ(Find("Art/Font.bmp"), Under("prefix/share/glarescope/Art/Font.bmp"));
}

TEST_F(ArtPathTest, UnchangedWhenFoundNowhereOrNotAFile) {
  fs::create_directories(m_Root / "prefix" / "bin" / "Art" / "Font.bmp");  // a folder
  EXPECT_EQ(Find("Art/Font.bmp"), "Art/Font.bmp");
  EXPECT_EQ(FindArtFile("Art/Font.bmp", ""), "Art/Font.bmp");
}

TEST_F(ArtPathTest, AbsolutePathsStayAsTheyAre) {
  Touch("prefix/bin/tmp/x.bmp");
  EXPECT_EQ(Find("/tmp/x.bmp"), "/tmp/x.bmp");
}

}  // namespace
