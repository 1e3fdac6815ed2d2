// The lens files of a folder, one after another (keys L and Shift+L): the
// files of the lens formats sorted by name, round from the last to the first,
// and a switch that carries the f-number over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "flare/lens_chain.h"
#include "flare/lens_watch.h"
#include "optics/lens_file.h"
#include "state/state.h"
#include "tests/support/lens_presets.h"
#include "tests/support/scratch.h"

namespace {

struct NeighbourCase {
  const char* from;  // in the folder; "" for the folder itself
  int step;
  const char* to;    // "" for none
};

// b.DAT and c.zmx count (any case), notes.txt and the folder "e.toml" do not;
// "bb.toml" and "0.toml" are not there.
const NeighbourCase kNeighbourCases[] = {
    {"a.toml", 1, "b.DAT"},      {"b.DAT", 1, "c.zmx"},   {"c.zmx", 1, "z.toml"},
    {"z.toml", 1, "a.toml"},     {"a.toml", -1, "z.toml"}, {"c.zmx", -1, "b.DAT"},
    {"a.toml", 3, "z.toml"},     {"a.toml", -5, "z.toml"}, {"bb.toml", 1, "c.zmx"},
    {"bb.toml", -1, "b.DAT"},    {"0.toml", 1, "a.toml"},  {"0.toml", -1, "z.toml"},
    {"notes.txt", 1, "z.toml"},  {"", 1, "a.toml"},        {"", -1, "z.toml"},
};

TEST(LensFolder, TheNextAndThePreviousLensFileSortedByNameRoundTheEnds) {
  ScratchFolder folder("glarescope-lens-folder");
  for (const char* name : {"z.toml", "a.toml", "c.zmx", "b.DAT", "notes.txt"}) {
    std::ofstream(folder.file(name)) << "\n";
  }
  std::filesystem::create_directory(folder.file("e.toml"));
  for (const NeighbourCase& c : kNeighbourCases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.step);
    const std::string from = c.from[0] != '\0' ? folder.file(c.from) : folder.path();
    EXPECT_EQ(NeighbourLensFile(from, c.step), folder.file(c.to));
  }
}

TEST(LensFolder, AFolderOfOneFileOrOfNone) {
  ScratchFolder folder("glarescope-lens-folder");
  EXPECT_EQ(NeighbourLensFile(folder.file("a.toml"), 1), "");  // an empty folder
  EXPECT_EQ(NeighbourLensFile(folder.file("nowhere/a.toml"), 1), "");
  std::ofstream(folder.file("only.zmx")) << "\n";
  EXPECT_EQ(NeighbourLensFile(folder.file("only.zmx"), 1), folder.file("only.zmx"));
  EXPECT_EQ(NeighbourLensFile(folder.file("only.zmx"), -1), folder.file("only.zmx"));
}

// The presets in turn: each switch reads the next file at the next look, the
// f-number in use carried over where the new lens allows it.
TEST(LensFolder, ASwitchIsReadAtTheNextLookWithTheFNumberCarriedOver) {
  const std::vector<std::string> names = LensPresetNames();
  ASSERT_GE(names.size(), 2u);
  WatchLensFile(LensPresetPath(names[0]));
  PollLensFile();
  ASSERT_TRUE(LensInUse());
  SetLensFNumber(6.0);
  const std::string next = NeighbourLensFile(WatchedLensFile(), 1);
  EXPECT_EQ(next, LensPresetPath(names[1]));
  SwitchLensFile(next);
  EXPECT_EQ(WatchedLensFile(), next);
  PollLensFile();
  static Lens lens;
  char message[256];
  ASSERT_TRUE(ReadLensFile(next.c_str(), &lens, message, sizeof message)) << message;
  EXPECT_STREQ(LensName(), lens.name);
  EXPECT_DOUBLE_EQ(LensFNumber(), std::max(6.0, FullApertureFNumber(lens)));
  EXPECT_NE(std::string(g_LensFileMessage).find(names[1]), std::string::npos) << g_LensFileMessage;
  StopWatchingLensFile();
  StopUsingLens();
}

}  // namespace
