// Flare files: the presets and the printed built-in chain read back, every
// kind of bad file refused with its line and the chain in use kept, and the
// file watched while the demo runs.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "camera/camera.h"
#include "driver/driver.h"
#include "flare/flare_chain.h"
#include "flare/flare_file.h"
#include "flare/flare_watch.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_readback.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

// A chain unlike the built-in one, used as a known starting value: a test that begins with it can
// tell whether a read replaced the chain or left it alone.
FlareChain OneElementChain() {
  FlareChain chain;
  // The slot is chosen by the count before it is raised, so this relies on a new FlareChain
  // starting with count 0. The last field is the turn: 0 upright, 1 turned.
  chain.elements[chain.count++] = {FlareTexture::Halo, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 2.0f, 0};
  return chain;
}

TEST(FlareFile, ThePrintedBuiltInChainReadsBackToTheSameFloats) {
  // Starts as the wrong chain, one element, so the comparison can hold only if the parse replaced
  // both the count and the elements.
  FlareChain read = OneElementChain();
  std::string error;
  ASSERT_TRUE(ParseFlareText(FormatFlareChain(BuiltInFlareChain()), "printed", &read, &error))
      << error;
  EXPECT_TRUE(read == BuiltInFlareChain());
  // The round trip would hold for a built-in chain of another length too; this pins the length.
  EXPECT_EQ(BuiltInFlareChain().count, 16);
}

// The generated textures are named in files as the art ones are, upright and turned.
TEST(FlareFile, EveryTextureOfTheTablePrintsAndReadsBack) {
  FlareChain chain;
  // Each texture goes in twice, with a different position and turn, so a turn that is lost or a
  // pair that changes places breaks the equality.
  for (const FlareTextureKind& kind : kFlareTextures) {
    chain.elements[chain.count++] = {kind.texture, 0.25f, 1.0f, 0.5f, 0.25f, 1.0f, 3.0f, 0};
    chain.elements[chain.count++] = {kind.texture, 0.5f, 1.0f, 0.5f, 0.25f, 1.0f, 3.0f, 1};
  }
  const std::string text = FormatFlareChain(chain);
  // One name is looked for in the text itself, because a round trip would also succeed if printing
  // and reading agreed on a different name.
  EXPECT_NE(text.find("texture = \"starburst\""), std::string::npos);
  FlareChain read;
  std::string error;
  ASSERT_TRUE(ParseFlareText(text, "printed", &read, &error)) << error;
  EXPECT_TRUE(read == chain);
}

TEST(FlareFile, EveryPresetReads) {
  int presets = 0;
  // Every entry of the flares folder is read as a flare file, so anything else put there fails
  // this test. The checks inside are EXPECTs, so one bad preset does not hide the next.
  for (const auto& entry : fs::directory_iterator(fs::path(GLARESCOPE_SOURCE_DIR) / "flares")) {
    SCOPED_TRACE(entry.path().string());
    FlareChain chain;
    std::string error;
    EXPECT_TRUE(ReadFlareFile(entry.path().string(), &chain, &error)) << error;
    EXPECT_GT(chain.count, 0);
    ++presets;
  }
  // Without a lower bound, a folder with no entries would pass, since the loop would check
  // nothing.
  EXPECT_GE(presets, 4);
  FlareChain builtIn;
  std::string error;
  // The shipped file and the chain in the code must stay equal float for float: a change to one
  // needs the same change in the other.
  ASSERT_TRUE(ReadFlareFile(std::string(GLARESCOPE_SOURCE_DIR) + "/flares/builtin.toml",
                            &builtIn, &error));
  EXPECT_TRUE(builtIn == BuiltInFlareChain());
}

TEST(FlareFile, CommentsMayHoldAnyLetters) {
  FlareChain chain;
  std::string error;
  // The comment holds a two-byte and a three-byte UTF-8 sequence. The same kind of bytes between
  // values is refused, as a case in kBadFiles shows.
  EXPECT_TRUE(ParseFlareText("# tr\xC3\xA8s doux \xEF\xBC\x81\n[[element]]\ntexture = \"halo\"\n", "f",
                             &chain, &error)) << error;
}

TEST(FlareFile, DefaultsFillWhatAnElementLeavesOut) {
  FlareChain chain;
  std::string error;
  // Three colour numbers leave alpha to its default of 1, and the integer 1 is accepted where a
  // float is meant.
  ASSERT_TRUE(ParseFlareText("[[element]]\ntexture = \"halo\"\ncolour = [0.5, 0.25, 1]\n", "f",
                             &chain, &error)) << error;
  ASSERT_EQ(chain.count, 1);
  const FlareElement& e = chain.elements[0];
  EXPECT_EQ(e.texture, FlareTexture::Halo);
  EXPECT_EQ(e.position, 0.0f);
  EXPECT_EQ(e.red, 0.5f);
  EXPECT_EQ(e.blue, 1.0f);
  EXPECT_EQ(e.alpha, 1.0f);
  EXPECT_EQ(e.scale, 1.0f);
}

struct BadFile {
  const char* what;
  std::string text;
  int line;
  const char* message;  // part of what is said
};

std::string Elements(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "[[element]]\ntexture = \"halo\"\n";
  }
  return text;
}

const BadFile kBadFiles[] = {
    {"does not parse", "[[element]]\ntexture = \"halo\"\nscale = = 2\n", 3, ""},
    {"unknown texture", "[[element]]\ntexture = \"sun\"\n", 2, "unknown texture \"sun\""},
    {"texture of the wrong type", "[[element]]\ntexture = 3\n", 2, "texture must be a string"},
    {"no texture", "[[element]]\nscale = 2.0\n", 1, "element without a texture"},
    // A misspelt field is named as such, not as the field it misses.
    {"misspelt texture", "[[element]]\nscale = 2.0\ntextur = \"halo\"\n", 3,
     "unknown field \"textur\" in [[element]]; did you mean texture?"},
    {"misspelt field in the aperture", "[aperture]\nblade = 6\n" + Elements(1), 2,
     "unknown field \"blade\" in [aperture]; did you mean blades?"},
    {"position out of range", "[[element]]\ntexture = \"halo\"\nposition = 11.0\n", 3,
     "position must be from -10 to 10"},
    {"scale of 0", "[[element]]\ntexture = \"halo\"\n\nscale = 0\n", 4,
     "scale must be above 0 to 64"},
    {"scale not finite", "[[element]]\ntexture = \"halo\"\nscale = inf\n", 3, "scale must be"},
    {"position not a number", "[[element]]\ntexture = \"halo\"\nposition = nan\n", 3,
     "position must be"},
    {"position a string", "[[element]]\ntexture = \"halo\"\nposition = \"1\"\n", 3,
     "position must be a number"},
    {"colour too short", "[[element]]\ntexture = \"halo\"\ncolour = [1, 1]\n", 3,
     "colour must be an array of 3 or 4 numbers"},
    {"colour above 1", "[[element]]\ntexture = \"halo\"\ncolour = [1, 1, 1.5]\n", 3,
     "colour must be from 0 to 1"},
    {"unknown field", "[[element]]\ntexture = \"halo\"\nsize = 2\n", 3,
     "unknown field \"size\" in [[element]] (texture, position, colour, scale or turned)"},
    {"turned not a boolean", "[[element]]\ntexture = \"aperture\"\nturned = 1\n", 3,
     "turned must be true or false"},
    {"unknown key", "title = \"x\"\n[[element]]\ntexture = \"halo\"\n", 1,
     "unknown key \"title\""},
    {"no elements", "# nothing\n", 1, "no [[element]] tables"},
    {"element not a table", "element = [1, 2]\n", 1, "element must be a table"},
    {"too many elements", Elements(kMaxFlareElements + 1), 2 * kMaxFlareElements + 1,
     "more than 1397 elements"},
    {"a letter outside ASCII between values", "[[element]]\ntexture = \"halo\" \xC3\xA9\n", 2,
     ""},
    {"four blades", "[aperture]\nblades = 4\n" + Elements(1), 2,
     "blades must be 0 (round) or a whole number from 5 to 16"},
    {"blades not whole", "[aperture]\nblades = 6.5\n" + Elements(1), 2, "blades must be 0"},
    {"blades a string", "[aperture]\nblades = \"six\"\n" + Elements(1), 2, "blades must be 0"},
    {"roundness above 1", Elements(1) + "[aperture]\nroundness = 1.5\n", 4,
     "roundness must be from 0 to 1"},
    {"rotation out of range", "[aperture]\nrotation = -400\n" + Elements(1), 2,
     "rotation must be from -360 to 360"},
    {"opening of 0", "[aperture]\nblades = 5\nopening = 0.0\n" + Elements(1), 3,
     "opening must be above 0 to 1"},
    {"opening above 1", "[aperture]\nopening = 2\n" + Elements(1), 2, "opening must be"},
    {"unknown field in the aperture", "[aperture]\ndiam = 2\n" + Elements(1), 2,
     "unknown field \"diam\" in [aperture] (blades, roundness, rotation, opening, fnumber or "
     "focal_length)"},
    {"aperture not a table", "aperture = 5\n" + Elements(1), 1,
     "aperture must be a table, [aperture]"},
};

TEST(FlareFile, EveryKindOfBadFileNamesItsLineAndKeepsTheChain) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.what);
    FlareChain chain = OneElementChain();
    std::string error;
    EXPECT_FALSE(ParseFlareText(bad.text, "bad.toml", &chain, &error));
    // rfind with start 0 can match only at the beginning, so this asks whether the error starts
    // with the file name and line.
    EXPECT_EQ(error.rfind("bad.toml:" + std::to_string(bad.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.message), std::string::npos) << error;
    // The parser must not write to the caller's chain before the whole text is accepted.
    EXPECT_TRUE(chain == OneElementChain());
  }
  // The other side of the limit: exactly the largest count is still accepted.
  FlareChain chain;
  std::string error;
  // As many as a lens of 32 surfaces draws, and still far within 64 KiB.
  EXPECT_TRUE(ParseFlareText(Elements(kMaxFlareElements), "f", &chain, &error)) << error;
  EXPECT_EQ(chain.count, 1397);
  // An element is 29 bytes here, so the largest chain takes 1397 * 29 = 40513 bytes.
  EXPECT_LT(Elements(kMaxFlareElements).size(), static_cast<size_t>(kMaxFlareFileBytes));
}

// An [aperture] table and the iris it must give. The nested braces hold blades, roundness and
// rotation; the opening follows them.
struct IrisCase {
  const char* what;
  std::string table;  // "" for none
  FlareIris iris;
};

const IrisCase kIrisCases[] = {
    {"no table: six straight blades wide open", "", {{6, 0.0, 0.0}, 1.0}},
    {"an empty table: the same", "[aperture]\n", {{6, 0.0, 0.0}, 1.0}},
    {"every field", "[aperture]\nblades = 5\nroundness = 0.25\nrotation = -30\nopening = 0.125\n",
     {{5, 0.25, -30.0}, 0.125}},
    {"round, a whole-number float", "[aperture]\nblades = 0.0\n", {{0, 0.0, 0.0}, 1.0}},
    {"sixteen blades at the limits", "[aperture]\nblades = 16\nroundness = 1\nrotation = 360\n",
     {{16, 1.0, 360.0}, 1.0}},
};

// [aperture] is read into the iris whichever place it has among the elements,
// and prints back to the same numbers.
TEST(FlareFile, TheApertureTableGivesTheIrisAndPrintsBack) {
  for (const IrisCase& c : kIrisCases) {
    SCOPED_TRACE(c.what);
    for (const bool first : {true, false}) {
      FlareChain chain;
      // No case expects any of these four values, so a field the parser leaves alone shows up,
      // also when the table is absent and the defaults must be filled in.
      FlareIris iris{{9, 0.5, 1.0}, 0.5};
      std::string error;
      // A TOML header in single brackets starts again from the root, so [aperture] after the
      // elements does not become part of the last one.
      const std::string text = first ? c.table + Elements(2) : Elements(2) + c.table;
      ASSERT_TRUE(ParseFlareText(text, "f", &chain, &error, &iris)) << error;
      EXPECT_EQ(chain.count, 2);
      EXPECT_EQ(iris.shape.blades, c.iris.shape.blades);
      EXPECT_EQ(iris.shape.roundness, c.iris.shape.roundness);
      EXPECT_EQ(iris.shape.rotation, c.iris.shape.rotation);
      EXPECT_EQ(iris.opening, c.iris.opening);
    }
    const std::string printed = FormatFlareChain(OneElementChain(), &c.iris);
    // A fully open iris is printed without an opening key, and reading fills in 1.0 again. For the
    // case with 0.125, both searches must find the same place.
    EXPECT_EQ(printed.find("opening ="), c.iris.opening == 1.0 ? std::string::npos
                                                              : printed.find("opening = 0.125"));
    FlareChain chain;
    FlareIris back;
    std::string error;
    ASSERT_TRUE(ParseFlareText(printed, "printed", &chain, &error, &back)) << error;
    EXPECT_EQ(back.shape.blades, c.iris.shape.blades);
    EXPECT_EQ(back.shape.roundness, c.iris.shape.roundness);
    EXPECT_EQ(back.shape.rotation, c.iris.shape.rotation);
    EXPECT_EQ(back.opening, c.iris.opening);
  }
  // An opening of no short decimal, as a lens's full aperture over a marked stop gives.
  const FlareIris odd = {{7, 0.1, 12.5}, 2.0306 / std::pow(2.0, 3.5)};
  FlareChain chain;
  FlareIris back;
  std::string error;
  ASSERT_TRUE(ParseFlareText(FormatFlareChain(OneElementChain(), &odd), "p", &chain, &error, &back));
  // The quotient is about 0.1795 with no short decimal form. Exact equality holds only if enough
  // digits are printed to give back the same double.
  EXPECT_EQ(back.opening, odd.opening);
  // Without an iris argument no aperture table is printed at all.
  EXPECT_EQ(FormatFlareChain(OneElementChain()).find("\n[aperture]\n"), std::string::npos);
}

TEST(FlareFile, ABadApertureLeavesTheIrisAsItWas) {
  FlareChain chain;
  FlareIris iris{{9, 0.5, 1.0}, 0.5};
  std::string error;
  // The valid blades come before the bad opening, so a parser that stored fields as it met them
  // would leave 5 blades behind.
  EXPECT_FALSE(ParseFlareText("[aperture]\nblades = 5\nopening = 3\n" + Elements(1), "f", &chain,
                              &error, &iris));
  EXPECT_EQ(iris.shape.blades, 9);
  EXPECT_EQ(iris.opening, 0.5);
}

TEST(FlareFile, AFileOverTheLimitOrMissingIsRefused) {
  ScratchFolder folder("glarescope-flare");
  const std::string big = folder.file("big.toml");
  // The padding is one long comment, so the text would parse and only its size can be the reason
  // for refusal. The temporary stream closes at the end of the statement, which puts all bytes in
  // the file before it is read.
  std::ofstream(big) << Elements(1) << std::string(kMaxFlareFileBytes, '#');
  FlareChain chain = OneElementChain();
  std::string error;
  EXPECT_FALSE(ReadFlareFile(big, &chain, &error));
  EXPECT_NE(error.find(":0: over 64 KiB, not read"), std::string::npos) << error;
  EXPECT_FALSE(ReadFlareFile(folder.file("none.toml"), &chain, &error));
  EXPECT_NE(error.find("none.toml:0: cannot be opened (No such file or directory)"),
            std::string::npos)
      << error;
  EXPECT_TRUE(chain == OneElementChain());
}

// ---- Watching ------------------------------------------------------------------

class FlareWatchTest : public testing::Test {
 protected:
  // The platform clock is replaced by m_Now, so the tests decide when the poll interval has passed
  // and never wait.
  void SetUp() override {
    ScriptedPlatform().milliseconds = [this] { return m_Now; };
    WatchFlareFile(m_File);
  }
  // The clock's lambda holds a pointer to this fixture, so it must be dropped before the fixture
  // is destroyed.
  void TearDown() override { ScriptedPlatform() = PlatformScript{}; }
  void Write(const std::string& text) {
    // The stream is a temporary and closes here, before the time is changed; a later flush would
    // set the time again. The added seconds grow with each write, 1, then 2, then 3, so two writes
    // in the same tick still get different times.
    std::ofstream(m_File, std::ios::trunc) << text;
    // A new modification time even within the file system's clock tick.
    fs::last_write_time(m_File, fs::last_write_time(m_File) + std::chrono::seconds(++m_Writes));
  }
  void PollAt(uint32_t now) {
    m_Now = now;
    PollFlareFile();
  }

  // Must stay above m_File, whose initializer calls it: members are initialized in the order of
  // declaration.
  ScratchFolder m_Folder{"glarescope-flare-watch"};
  std::string m_File = m_Folder.file("flare.toml");
  uint32_t m_Now = 1000;
  int m_Writes = 0;
};

// The two good files differ in their number of elements, so the count alone tells which one was
// loaded last.
const char kOneHalo[] = "[[element]]\ntexture = \"halo\"\nscale = 2.0\n";
const char kTwoGlows[] = "[[element]]\ntexture = \"hardglow\"\n[[element]]\ntexture = \"bigglow\"\n";

TEST_F(FlareWatchTest, AGoodFileReplacesTheChainAndAReplacedOneToo) {
  Write(kOneHalo);
  PollAt(1000);
  EXPECT_EQ(g_FlareChain.count, 1);
  EXPECT_STREQ(g_FlareFileMessage, "");
  Write(kTwoGlows);
  // The interval is 500 ms from the last look: 1499 - 1000 = 499 is too soon, 1500 is just enough.
  PollAt(1499);  // within the interval: not looked at
  EXPECT_EQ(g_FlareChain.count, 1);
  PollAt(1500);
  EXPECT_EQ(g_FlareChain.count, 2);
}

TEST_F(FlareWatchTest, ABadFileOrAGoneOneKeepsTheChainAndSaysWhy) {
  Write(kTwoGlows);
  PollAt(1000);
  Write("[[element]]\ntexture = \"moon\"\n");
  PollAt(2000);
  EXPECT_EQ(g_FlareChain.count, 2);
  EXPECT_NE(std::strstr(g_FlareFileMessage, "flare.toml:2: unknown texture"), nullptr)
      << g_FlareFileMessage;
  fs::remove(m_File);
  PollAt(3000);
  EXPECT_EQ(g_FlareChain.count, 2);
  // A file that was there and vanished is reported differently from one that was missing at the
  // start, which "cannot be opened".
  EXPECT_NE(std::strstr(g_FlareFileMessage, "has gone"), nullptr) << g_FlareFileMessage;
  // The text without its padding would load as one element, so a count still at 2 shows that it
  // was refused.
  Write(std::string(kOneHalo) + std::string(kMaxFlareFileBytes, '#'));  // grown past the limit
  PollAt(4000);
  EXPECT_EQ(g_FlareChain.count, 2);
  EXPECT_NE(std::strstr(g_FlareFileMessage, "over 64 KiB"), nullptr) << g_FlareFileMessage;
  Write(kOneHalo);  // a good file clears the message
  PollAt(5000);
  EXPECT_EQ(g_FlareChain.count, 1);
  EXPECT_STREQ(g_FlareFileMessage, "");
}

// What standard error says: one line for each look that read the file.
struct DesignerMessageCase {
  const char* name;
  const char* text;  // written before the first look; null: no file
  // The whole output of the look, compared exactly, with the full path; the overlay text names the
  // file without its folder.
  std::string standardError;
  std::string overlay;
};

TEST_F(FlareWatchTest, TheDesignerIsToldOfAGoodLoadAndOfAFileMissingAtStart) {
  // The order matters: the good file's two elements are still expected in the chain after the case
  // without a file.
  const DesignerMessageCase cases[] = {
      {"a good file", kTwoGlows, "glarescope: loaded " + m_File + ": 2 elements\n", ""},
      {"missing at start", nullptr,
       "glarescope: " + m_File + ":0: cannot be opened (No such file or directory)\n",
       "flare.toml:0: cannot be opened (No such file or directory)"},
  };
  for (const DesignerMessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a file that does not exist is no error, so the first pass needs no special case.
    fs::remove(m_File);
    if (c.text != nullptr) {
      Write(c.text);
    }
    // Watching begins anew once the file is in place or removed; otherwise the second case would
    // be a file that has gone, not one missing at the start.
    WatchFlareFile(m_File);
    testing::internal::CaptureStderr();
    // The argument is worked out before PollAt stores it, so each look comes 1000 ms after the
    // last, well past the interval.
    PollAt(m_Now + 1000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.standardError);
    EXPECT_EQ(std::string(g_FlareFileMessage), c.overlay);
  }
  EXPECT_EQ(g_FlareChain.count, 2);  // the missing file left the good one's chain
  Write(kOneHalo);  // it comes: read, and said so
  testing::internal::CaptureStderr();
  PollAt(m_Now + 1000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "glarescope: loaded " + m_File + ": 1 element\n");
  EXPECT_STREQ(g_FlareFileMessage, "");
}

TEST_F(FlareWatchTest, AMissingFileAtStartLeavesTheBuiltInChain) {
  PollAt(1000);
  EXPECT_TRUE(g_FlareChain == BuiltInFlareChain());
  EXPECT_NE(std::strstr(g_FlareFileMessage, "cannot be opened"), nullptr) << g_FlareFileMessage;
}

// ---- The frame -------------------------------------------------------------------

BackBuffer FrameWith(const FlareChain& chain) {
  // Draws 40 frames with the key held and one with it released, then reads that last one. Frames
  // from two calls are comparable only if the camera and the clock start out the same.
  g_FlareChain = chain;
  g_Keys['D'] = true;  // the light off the centre, so that the chain spreads
  for (int i = 0; i < 40; ++i) {
    DrawScene();
  }
  g_Keys['D'] = false;
  DrawScene();
  return ReadBackBuffer();
}

TEST(FlareFileFrame, ThePrintedBuiltInChainDrawsTheSameFrame) {
  BoxRecorder boxes;
  // A clock that stands still keeps anything driven by time the same in all three runs.
  ScriptedPlatform().milliseconds = [] { return 9000u; };
  g_MazeMode = 0;
  FlareChain printed;
  std::string error;
  ASSERT_TRUE(ParseFlareText(FormatFlareChain(BuiltInFlareChain()), "printed", &printed, &error));
  ASSERT_TRUE(OpenProgramWindow());
  const BackBuffer builtIn = FrameWith(BuiltInFlareChain());
  DestroyMainWindow();
  // The run before has moved the view; a fresh camera lets the next 40 frames start from the same
  // place.
  g_Camera = Camera{};
  ASSERT_TRUE(OpenProgramWindow());
  const BackBuffer fromFile = FrameWith(printed);
  DestroyMainWindow();
  g_Camera = Camera{};
  ASSERT_TRUE(OpenProgramWindow());
  const BackBuffer other = FrameWith(OneElementChain());  // the frame shows the chain
  DestroyMainWindow();
  // Every pixel must match exactly, with no tolerance, because the printed chain reads back to the
  // same floats.
  EXPECT_TRUE(builtIn.rgb == fromFile.rgb);
  // Guards the check above: if the chain did not show in the frame, two equal images would prove
  // nothing.
  EXPECT_FALSE(builtIn.rgb == other.rgb);
}

}  // namespace
