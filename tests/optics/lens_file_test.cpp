// Lens files: the presets read; every kind of fault is refused with its line
// and the lens in use kept; the limits on size and surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "optics/lens_file.h"
#include "optics/paraxial.h"
#include "optics/toml_text.h"
#include "tests/optics/optics_presets.h"
#include "tests/support/scratch.h"

namespace {

// A singlet behind its stop, f about 50 mm. Lines: [[surface]] at 4, 10, 15.
const std::string kSinglet =
    "name = \"test\"\n"         // 1
    "[aperture]\n"              // 2
    "fnumber = 4.0\n"           // 3
    "[[surface]]\n"             // 4
    "radius = 0.0\n"            // 5
    "thickness = 5.0\n"         // 6
    "ior = 1.0\n"               // 7
    "diameter = 10.0\n"         // 8
    "stop = true\n"             // 9
    "[[surface]]\n"             // 10
    "radius = 50.0\n"           // 11
    "thickness = 4.0\n"         // 12
    "ior = 1.5\n"               // 13
    "diameter = 20.0\n"         // 14
    "[[surface]]\n"             // 15
    "radius = -50.0\n"          // 16
    "thickness = 0.0\n"         // 17
    "ior = 1.0\n"               // 18
    "diameter = 20.0\n";        // 19

// kSinglet with `from` (which must occur once) replaced by `to`.
std::string Edited(const std::string& from, const std::string& to) {
  // A copy is edited, so kSinglet stays the same for the tests that follow.
  std::string text = kSinglet;
  const size_t at = text.find(from);
  // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function that
  // returns a value. When `from` is missing, the text goes back unedited, because replace() at
  // npos would throw.
  EXPECT_NE(at, std::string::npos) << from;
  // A second match would leave it unclear which surface was changed. "ior = 1.0" occurs twice, for
  // example, so the case for the last surface's index quotes the two lines before it as well.
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The name and count differ from what kSinglet gives ("test" and 3), so a write by a refused read
// shows up.
Lens Untouched() {
  Lens lens{};
  std::strcpy(lens.name, "in use");
  lens.count = 7;
  return lens;
}

// The message is handed back on success too, so that a failed ASSERT_TRUE can print it.
bool Parse(const std::string& text, Lens* lens, std::string* message) {
  char buffer[512] = "";
  const bool read = ParseLensFile(text.data(), text.size(), "test.toml", lens, buffer,
                                  sizeof buffer);
  *message = buffer;
  return read;
}

TEST(LensFile, TheTestSingletReads) {
  Lens lens = Untouched();
  std::string message;
  ASSERT_TRUE(Parse(kSinglet, &lens, &message)) << message;
  EXPECT_STREQ(lens.name, "test");
  EXPECT_EQ(lens.count, 3);
  EXPECT_TRUE(lens.surfaces[0].stop);
  // The line kept is that of the [[surface]] header, not of the first key under it.
  EXPECT_EQ(lens.surfaces[1].line, 10);
  // kSinglet gives no exposure, blades or coating: these are the defaults.
  EXPECT_EQ(lens.exposure, 1.0);
  EXPECT_EQ(lens.blades, 0);
  EXPECT_EQ(lens.coating.kind, CoatingKind::None);
}

TEST(LensFile, EveryPresetReadsWithItsFields) {
  int presets = 0;
  // The folder is walked, so a new preset is covered without an edit here. Anything else put in it
  // must read as a lens too.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(GLARESCOPE_SOURCE_DIR) + "/lenses")) {
    SCOPED_TRACE(entry.path().string());
    Lens lens{};
    char message[512] = "";
    // EXPECT lets the walk go on, so one bad preset does not hide the others.
    EXPECT_TRUE(ReadLensFile(entry.path().c_str(), &lens, message, sizeof message)) << message;
    EXPECT_GT(std::strlen(lens.name), 0u);
    EXPECT_GT(lens.exposure, 0.0);
    ++presets;
  }
  // Without a floor on the count, an empty folder would pass with nothing checked.
  EXPECT_GE(presets, 3);
  const Lens gauss = PresetLens("double-gauss-50");
  EXPECT_EQ(gauss.count, 11);
  EXPECT_EQ(gauss.fnumber, 2.0);
  EXPECT_EQ(gauss.blades, 6);
  EXPECT_EQ(gauss.coating.kind, CoatingKind::QuarterWave);
  EXPECT_EQ(gauss.coating.ior, 1.38);
  EXPECT_EQ(gauss.coating.wavelength, 550.0);
  EXPECT_TRUE(gauss.surfaces[5].stop);
}

struct FaultCase {
  const char* what;
  std::string text;
  int line;
  const char* says;
};

TEST(LensFile, EveryFaultNamesItsLineAndKeepsTheLensInUse) {
  // The figures behind the geometric cases: a radius of 9 cannot span a half-diameter of 10. At
  // that height a radius of 50 has a sag of 50 - sqrt(2500 - 100) = 1.01 mm, so the two faces
  // together need 2.02 mm at the axis, and 0.5 makes them cross at the rim. With -40 in front of
  // -50 the lens diverges. The front face alone focuses 1.5 * 50 / 0.5 = 150 mm into the glass,
  // which is inside a lens 250 mm thick.
  const FaultCase cases[] = {
      {"TOML syntax", Edited("name = \"test\"", "name = \"test"), 1, ""},
      {"index below 1", Edited("ior = 1.5", "ior = 0.9"), 10, "below 1"},
      {"radius too small for the diameter", Edited("radius = 50.0", "radius = 9.0"), 10,
       "too small for its diameter"},
      {"overlapping the next surface", Edited("thickness = 4.0", "thickness = 0.5"), 10,
       "overlaps surface 3"},
      {"negative thickness", Edited("thickness = 5.0", "thickness = -1.0"), 4, "negative"},
      {"no focus", Edited("radius = 50.0", "radius = -40.0"), 4, "does not focus"},
      {"focus inside the lens", Edited("thickness = 4.0", "thickness = 250.0"), 4,
       "behind its last surface"},
      {"no stop", Edited("stop = true", "stop = false"), 4, "no stop"},
      {"two stops", Edited("radius = -50.0", "radius = 0.0\nstop = true"), 15, "second stop"},
      {"a stop not flat", Edited("radius = 0.0", "radius = 100.0"), 4, "not flat"},
      {"unknown key", Edited("diameter = 10.0", "diameter = 10.0\ncolour = 1"), 9,
       "unknown key \"colour\" in [[surface]] (radius, thickness, ior, abbe, diameter or stop)"},
      // A misspelt key is named as such, with the key it is nearest to, not
      // reported as the key it should have been missing.
      {"a short spelling", Edited("diameter = 20.0\n[[surface]]\nradius = -50.0",
                                  "diam = 20.0\n[[surface]]\nradius = -50.0"),
       14, "unknown key \"diam\" in [[surface]]; did you mean diameter?"},
      {"a typing slip", Edited("thickness = 4.0", "thikcness = 4.0"), 12,
       "unknown key \"thikcness\" in [[surface]]; did you mean thickness?"},
      {"a slip in [aperture]", Edited("fnumber = 4.0", "fnumbr = 4.0"), 3,
       "unknown key \"fnumbr\" in [aperture]; did you mean fnumber?"},
      {"an index after the last surface", Edited("radius = -50.0\nthickness = 0.0\nior = 1.0",
                                                 "radius = -50.0\nthickness = 0.0\nior = 1.33"),
       15, "surface 3: the index after the last surface is 1.33, but the image is in air"},
      {"missing key", Edited("ior = 1.5\n", ""), 10, "[[surface]] has no ior"},
      {"unknown top-level key", Edited("[aperture]", "lens = 1\n[aperture]"), 2,
       "unknown key \"lens\""},
      {"missing aperture", Edited("[aperture]\nfnumber = 4.0\n", ""), 1,
       "the file has no aperture"},
      {"number out of range", Edited("fnumber = 4.0", "fnumber = 0.1"), 3,
       "fnumber must be from 0.5 to 128"},
      {"not a number", Edited("thickness = 4.0", "thickness = nan"), 12, "thickness must be"},
      {"infinite", Edited("radius = 50.0", "radius = inf"), 11, "radius must be"},
      {"a string for a number", Edited("diameter = 10.0", "diameter = \"10\""), 8,
       "diameter must be a number"},
      {"abbe out of range", Edited("ior = 1.5", "ior = 1.5\nabbe = 3"), 14,
       "abbe must be from 10 to 150"},
      {"blades", Edited("fnumber = 4.0", "fnumber = 4.0\nblades = 4"), 4, "blades must be 0"},
      {"blades not whole", Edited("fnumber = 4.0", "fnumber = 4.0\nblades = 6.5"), 4,
       "blades must be 0"},
      {"blades a string", Edited("fnumber = 4.0", "fnumber = 4.0\nblades = \"6\""), 4,
       "blades must be 0"},
      {"roundness", Edited("fnumber = 4.0", "fnumber = 4.0\nroundness = 2"), 4, "roundness"},
      {"coating kind", Edited("[aperture]", "[coating]\nkind = \"thick\"\n[aperture]"), 3,
       "kind must be \"none\" or \"quarter-wave\""},
      {"coating wavelength", Edited("[aperture]",
                                    "[coating]\nkind = \"none\"\nwavelength = 50\n[aperture]"),
       4, "wavelength must be from 300 to 1000"},
      {"stop not a boolean", Edited("stop = true", "stop = 1"), 9, "stop must be true or false"},
      {"empty name", Edited("name = \"test\"", "name = \"\""), 1, "name must be a string"},
      {"one surface", "name = \"x\"\n[aperture]\nfnumber = 2.0\n[[surface]]\nradius = 0.0\n"
                      "thickness = 1.0\nior = 1.0\ndiameter = 5.0\nstop = true\n",
       4, "1 surface: a lens has 2 to 32"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    Lens lens = Untouched();
    std::string message;
    EXPECT_FALSE(Parse(c.text, &lens, &message));
    EXPECT_EQ(message.rfind("test.toml:" + std::to_string(c.line) + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_STREQ(lens.name, "in use");
    EXPECT_EQ(lens.count, 7);
  }
}

// kSinglet and `plates` flat surfaces behind it, glass and air by turns, the
// last in air when `plates` is odd.
std::string WithSurfaces(int plates) {
  std::string text = kSinglet;
  // Flat plates add no power, so the lens still focuses. With 29 of them the 28 gaps of 1 mm end
  // well short of the focus, about 49 mm behind the singlet.
  for (int i = 0; i < plates; ++i) {
    text += "[[surface]]\nradius = 0.0\nthickness = 1.0\nior = " +
            std::string(i % 2 == 1 ? "1.5" : "1.0") + "\ndiameter = 20.0\n";
  }
  return text;
}

// A whole number is asked for blades: 6 and 6.0 are the same.
TEST(LensFile, AWholeNumberFloatIsAWholeNumber) {
  // To TOML the first is an integer and the other two are floats. A fraction, 6.5, is among the
  // faults above.
  for (const char* blades : {"6", "6.0", "6e0"}) {
    SCOPED_TRACE(blades);
    Lens lens = Untouched();
    std::string message;
    ASSERT_TRUE(Parse(Edited("fnumber = 4.0", "fnumber = 4.0\nblades = " + std::string(blades)),
                      &lens, &message))
        << message;
    EXPECT_EQ(lens.blades, 6);
  }
}

TEST(LensFile, ThirtyTwoSurfacesAtMost) {
  Lens lens = Untouched();
  std::string message;
  // The singlet's 3 surfaces and 29 plates make 32, with the last plate in air.
  EXPECT_TRUE(Parse(WithSurfaces(kMaxLensSurfaces - 3), &lens, &message)) << message;
  EXPECT_EQ(lens.count, kMaxLensSurfaces);
  // The 33rd surface is glass, which is a fault of its own at the end of a lens, yet the message
  // must be about the count.
  EXPECT_FALSE(Parse(WithSurfaces(kMaxLensSurfaces - 2), &lens, &message));
  EXPECT_NE(message.find("more than 32 surfaces"), std::string::npos) << message;
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read. Binary mode keeps "\n" one byte on every platform, which the exact sizes below depend
  // on.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(LensFile, SixtyFourKibibytesAtMost) {
  // The padding is one long comment, since bare x's would be a syntax error. Filled to one byte
  // under the limit, the text reaches it exactly with the newline: 65536 bytes.
  std::string full = kSinglet + "#";
  full.resize(static_cast<size_t>(kMaxLensFileBytes) - 1, 'x');
  full += "\n";
  const ScratchFolder folder("lens_file");
  const std::string path = folder.file("limit.toml");
  Lens lens = Untouched();
  char message[512] = "";
  WriteFile(path, full);
  EXPECT_TRUE(ReadLensFile(path.c_str(), &lens, message, sizeof message)) << message;
  WriteFile(path, full + "\n");
  // The read above succeeded and replaced the lens, so it is set again before the refusal is
  // checked.
  lens = Untouched();
  EXPECT_FALSE(ReadLensFile(path.c_str(), &lens, message, sizeof message));
  EXPECT_EQ(std::string(message), path + ":0: over 64 KiB, not read");
  EXPECT_STREQ(lens.name, "in use");
  const std::string missing = folder.file("missing.toml");
  EXPECT_FALSE(ReadLensFile(missing.c_str(), &lens, message, sizeof message));
  EXPECT_EQ(std::string(message).rfind(missing + ":0: cannot be read", 0), 0u) << message;
}

// The first character from U+0800 on that toml++ 3.3 cannot take, as
// three bytes of UTF-8 (none found: "").
std::string ConfusingCharacter() {
  // U+0800 is the first character that takes three bytes in UTF-8, and the scan ends below U+FFFF,
  // so the fixed three-byte form fits each result.
  uint32_t code = 0x800;
  while (code < 0xFFFF && !ConfusesTheTomlParser(code)) {
    ++code;
  }
  // The top 4 bits go in the first byte and 6 in each of the others: U+20AC would give E2 82 AC.
  // The casts are needed because braces do not allow narrowing an int to char.
  const char text[] = {static_cast<char>(0xE0 | (code >> 12)),
                       static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (code & 0x3F)), '\0'};
  return code < 0xFFFF ? text : "";
}

// Such characters are refused like any other fault; in a comment they are
// harmless.
TEST(LensFile, CharactersThatConfuseTheParserAreRefusedNotFollowed) {
  const std::string confusing = ConfusingCharacter();
  // With no such character found the edits below would test nothing, so the test stops here.
  ASSERT_FALSE(confusing.empty());
  Lens lens = Untouched();
  std::string message;
  EXPECT_FALSE(Parse(Edited("[aperture]", confusing + "[aperture]"), &lens, &message));
  EXPECT_EQ(message.rfind("test.toml:2: ", 0), 0u) << message;
  EXPECT_TRUE(Parse(Edited("name = \"test\"", "name = \"test\" # " + confusing), &lens, &message))
      << message;
}

}  // namespace
