// Lens tables (.dat) and Zemax files (.zmx): good and bad inputs with their
// messages and lines; the double-Gauss in all three formats reads to the same
// lens and ghosts; a UTF-16 file reads as its UTF-8 twin; --print-lens's text
// reads back to the same lens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "optics/ghosts.h"
#include "optics/lens_dat.h"
#include "optics/lens_file.h"
#include "optics/lens_numbers.h"
#include "optics/lens_print.h"
#include "optics/lens_zmx.h"
#include "optics/paraxial.h"
#include "optics/text_decoding.h"

namespace {

const std::string kFormats = std::string(GLARESCOPE_SOURCE_DIR) + "/tests/optics/lens_formats/";

// `text` with `from` (which must occur once) replaced by `to`.
std::string Edited(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  return at == std::string::npos ? text : std::string(text).replace(at, from.size(), to);
}

Lens Untouched() {
  Lens lens{};
  std::strcpy(lens.name, "in use");
  lens.count = 7;
  return lens;
}

struct Outcome {
  bool read;
  Lens lens;
  std::string message;
};

Outcome Parse(LensFormat format, const std::string& text, const char* name) {
  Outcome outcome{false, Untouched(), ""};
  char message[512] = "";
  outcome.read = ParseLensText(format, text.data(), text.size(), name, &outcome.lens, message,
                               sizeof message);
  outcome.message = message;
  return outcome;
}

struct BadCase {
  const char* what;
  std::string text;
  int line;
  const char* says;
};

// Each bad input is refused with "FILE:LINE: " and what is wrong, and the
// lens in use stays.
void ExpectRefused(LensFormat format, const char* name, const BadCase& c) {
  SCOPED_TRACE(c.what);
  const Outcome outcome = Parse(format, c.text, name);
  EXPECT_FALSE(outcome.read);
  EXPECT_EQ(outcome.message.rfind(std::string(name) + ":" + std::to_string(c.line) + ": ", 0), 0u)
      << outcome.message;
  EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
  EXPECT_STREQ(outcome.lens.name, "in use");
  EXPECT_EQ(outcome.lens.count, 7);
}

// A singlet behind its stop, f about 50 mm, as a table. Rows at lines 3 to 5.
const std::string kTable =
    "# a test singlet\n"                    // 1
    "#  radius thickness n   diameter\n"    // 2
    "0      5.0   0    10.0   # the stop\n"  // 3
    "50.0   4.0   1.5  20.0\n"              // 4
    "-50.0  0.0   1.0  20.0\n";             // 5

// Each of the lens's first `count` surfaces is `expected`'s, field by field.
void ExpectSurfaces(const Lens& lens, const LensSurface* expected, int count) {
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lens.surfaces[i].radius, expected[i].radius);
    EXPECT_EQ(lens.surfaces[i].thickness, expected[i].thickness);
    EXPECT_EQ(lens.surfaces[i].ior, expected[i].ior);
    EXPECT_EQ(lens.surfaces[i].abbe, expected[i].abbe);
    EXPECT_EQ(lens.surfaces[i].diameter, expected[i].diameter);
    EXPECT_EQ(lens.surfaces[i].stop, expected[i].stop);
    EXPECT_EQ(lens.surfaces[i].line, expected[i].line);
  }
}

TEST(LensTable, ReadsItsFourColumnsWithTheStopInAir) {
  const Outcome outcome = Parse(LensFormat::Table, kTable, "lenses/my singlet.dat");
  ASSERT_TRUE(outcome.read) << outcome.message;
  const Lens& lens = outcome.lens;
  EXPECT_STREQ(lens.name, "my singlet");  // the file's name: a table has none
  ASSERT_EQ(lens.count, 3);
  const LensSurface expected[3] = {{0.0, 5.0, 1.0, 0.0, 10.0, true, 3},
                                   {50.0, 4.0, 1.5, 0.0, 20.0, false, 4},
                                   {-50.0, 0.0, 1.0, 0.0, 20.0, false, 5}};
  ExpectSurfaces(lens, expected, 3);
  // No iris, coating or exposure in the file: a round iris at the full
  // aperture, uncoated, exposure 1. The thin-lens figure: a 1.5 biconvex of
  // radii 50 and 4 mm thick has 1/f = 0.5 (2/50 - 0.5 * 4 / (1.5 * 2500)),
  // f = 50.67 mm; the stop in front, 10 mm across: f/5.07.
  EXPECT_NEAR(lens.fnumber, 50.67 / 10.0, 0.01);
  EXPECT_EQ(lens.blades, 0);
  EXPECT_EQ(lens.coating.kind, CoatingKind::None);
  EXPECT_EQ(lens.exposure, 1.0);
}

// The same lens in other spellings of the format.
TEST(LensTable, CommentsBlanksLineEndsAndTheAxposConvention) {
  const Lens reference = Parse(LensFormat::Table, kTable, "singlet.dat").lens;
  const std::string variants[] = {
      "0 5 0 10\r\n50 4 1.5 20\r\n-50 0 1 20\r\n",
      "\n\t0\t5.0\t0\t10.0\n# between\n\n+5e1 4.0 1.5 2.0E1 # the lens\n-50. 0 1 20",
      "0 5 0 10\r50 4 1.5 20\r-50 0 1 20\r",
      "# radius axpos N aperture\n0 0 0 10\n50 5 1.5 20\n-50 4 1 20\n",
      "# Columns: radius, AXPOS, n, diameter\n0 0 0 10\n50 5 1.5 20\n-50 4 1 20\n",
  };
  for (const std::string& text : variants) {
    SCOPED_TRACE(text);
    const Outcome outcome = Parse(LensFormat::Table, text, "singlet.dat");
    ASSERT_TRUE(outcome.read) << outcome.message;
    EXPECT_EQ(FormatLensFile(outcome.lens), FormatLensFile(reference));
  }
}

std::string TableOfRows(int rows) {
  std::string text = kTable;
  for (int i = 0; i < rows; ++i) {
    text += std::string("0 1 ") + (i % 2 == 1 ? "1.5" : "1") + " 20\n";
  }
  return text;
}

TEST(LensTable, BadTablesAreRefusedWithTheirLines) {
  const std::string stop = "0      5.0   0    10.0   # the stop";
  const BadCase cases[] = {
      {"three numbers", Edited(kTable, "50.0   4.0   1.5  20.0", "50.0 4.0 1.5"), 4,
       "a row of a lens table has 4 numbers (radius, thickness, n, diameter); this one has 3"},
      {"five numbers", Edited(kTable, "50.0   4.0   1.5  20.0", "50.0 4.0 1.5 20.0 64.2"), 4,
       "this one has 5"},
      {"a word", Edited(kTable, "50.0   4.0", "50.0   four"), 4,
       "thickness \"four\" is not a number"},
      {"commas", Edited(kTable, "50.0   4.0   1.5  20.0", "50.0, 4.0, 1.5, 20.0"), 4,
       "radius \"50.0,\" is not a number"},
      {"not a number", Edited(kTable, "-50.0  0.0", "nan  0.0"), 5, "radius \"nan\" is not"},
      {"infinite", Edited(kTable, "-50.0  0.0", "-50.0  inf"), 5, "thickness \"inf\" is not"},
      {"too large", Edited(kTable, "-50.0  0.0", "-50.0  1e400"), 5, "is not a number"},
      {"a hex float", Edited(kTable, "-50.0  0.0", "-50.0  0x1p3"), 5, "is not a number"},
      {"a control character", Edited(kTable, "-50.0  0.0", std::string("-50.0  0\0.0", 11)), 5,
       "thickness \"0?.0\" is not a number"},
      {"index out of range", Edited(kTable, "1.5  20.0", "3.5  20.0"), 4,
       "n must be from 0 to 3 (it is 3.5)"},
      {"no diameter", Edited(kTable, "1.5  20.0", "1.5  0"), 4, "diameter must be above 0"},
      {"a curved stop", Edited(kTable, stop, "100 5.0 0 10.0"), 3,
       "n 0 marks the stop, which is flat: its radius must be 0, not 100"},
      {"no stop", Edited(kTable, stop, "0 5.0 1 10.0"), 3,
       "the lens has no stop: a lens table marks it with a row of radius 0 and n 0"},
      {"two stops", Edited(kTable, "-50.0  0.0   1.0  20.0", "-50.0 1.0 1.0 20.0\n0 0 0 20"), 6,
       "surface 4 is a second stop"},
      {"glass after the last row", Edited(kTable, "-50.0  0.0   1.0", "-50.0  0.0   1.6"), 5,
       "the index after the last surface is 1.6, but the image is in air: it must be 1"},
      {"an index below 1", Edited(kTable, "1.5  20.0", "0.8  20.0"), 4, "ior 0.8 is below 1"},
      {"overlapping", Edited(kTable, "50.0   4.0", "50.0   0.5"), 4, "overlaps surface 3"},
      {"no focus", Edited(kTable, "50.0   4.0", "-40.0  4.0"), 3, "does not focus"},
      {"axpos not 0 in the first row", "# radius axpos n diameter\n0 5 0 10\n50 5 1.5 20\n",
       2, "the header names the second column axpos"},
      {"empty", "# nothing\n", 1, "0 surfaces: a lens has 2 to 32"},
      {"one row", "0 5 0 10\n", 1, "1 surface: a lens has 2 to 32"},
      {"33 rows", TableOfRows(30), 35, "more than 32 surfaces"},
  };
  for (const BadCase& c : cases) {
    ExpectRefused(LensFormat::Table, "test.dat", c);
  }
  const Outcome outcome = Parse(LensFormat::Table, TableOfRows(29), "test.dat");
  EXPECT_TRUE(outcome.read) << outcome.message;
  EXPECT_EQ(outcome.lens.count, kMaxLensSurfaces);
}

// A singlet as a Zemax file: SURF 0 the object, 1 the stop, 2 and 3 the
// lens, 4 the image.
const std::string kZemax =
    "VERS 140124 260 36582\n"            // 1
    "MODE SEQ\n"                         // 2
    "NAME Test singlet\n"                // 3
    "UNIT MM X W X CM MR CPMM\n"         // 4
    "ENPD 1.0E+1\n"                      // 5
    "SURF 0\n"                           // 6
    "  TYPE STANDARD\n"                  // 7
    "  CURV 0.0 0 0 0 0 \"\"\n"          // 8
    "  DISZ INFINITY\n"                  // 9
    "SURF 1\n"                           // 10
    "  STOP\n"                           // 11
    "  TYPE STANDARD\n"                  // 12
    "  CURV 0.0 0 0 0 0 \"\"\n"          // 13
    "  DISZ 5.0\n"                       // 14
    "  DIAM 5.0 1 0 0 1 \"\"\n"          // 15
    "SURF 2\n"                           // 16
    "  TYPE STANDARD\n"                  // 17
    "  CURV 2.0E-002 0 0 0 0 \"\"\n"     // 18
    "  MIRR 2 0\n"                       // 19
    "  DISZ 4.0\n"                       // 20
    "  GLAS N-BK7 0 0 1.5168 6.4167E+001 0 0 0 0 0 0\n"  // 21
    "  DIAM 1.0E+001 1 0 0 1 \"\"\n"     // 22
    "SURF 3\n"                           // 23
    "  TYPE STANDARD\n"                  // 24
    "  CURV -2.0E-002 0 0 0 0 \"\"\n"    // 25
    "  DISZ 47.5\n"                      // 26
    "  DIAM 10.0 1 0 0 1 \"\"\n"         // 27
    "SURF 4\n"                           // 28
    "  TYPE STANDARD\n"                  // 29
    "  CURV 0.0 0 0 0 0 \"\"\n"          // 30
    "  DISZ 0\n"                         // 31
    "  DIAM 2.0 1 0 0 1 \"\"\n";         // 32

TEST(ZemaxFile, ReadsTheSurfacesBetweenTheObjectAndTheImage) {
  const Outcome outcome = Parse(LensFormat::Zemax, kZemax, "singlet.zmx");
  ASSERT_TRUE(outcome.read) << outcome.message;
  const Lens& lens = outcome.lens;
  EXPECT_STREQ(lens.name, "Test singlet");
  ASSERT_EQ(lens.count, 3);
  // Radii 1/CURV, diameters twice DIAM, n_d and V_d from GLAS's 5th and 6th
  // fields; the last thickness (to the image) as written, though unused.
  const LensSurface expected[3] = {{0.0, 5.0, 1.0, 0.0, 10.0, true, 10},
                                   {50.0, 4.0, 1.5168, 64.167, 20.0, false, 16},
                                   {-50.0, 47.5, 1.0, 0.0, 20.0, false, 23}};
  ExpectSurfaces(lens, expected, 3);
  EXPECT_EQ(lens.blades, 0);
  EXPECT_EQ(lens.coating.kind, CoatingKind::None);
  // Without NAME, the file's name.
  const Outcome unnamed = Parse(LensFormat::Zemax, Edited(kZemax, "NAME Test singlet\n", ""),
                                "/a/b/AC254-050.ZMX");
  ASSERT_TRUE(unnamed.read) << unnamed.message;
  EXPECT_STREQ(unnamed.lens.name, "AC254-050");
  // A name is kept to what a name may hold: control characters, bytes that
  // are no UTF-8 (a surrogate, an overlong form, a stray byte) become '?',
  // and it is cut to 63 bytes on a character's boundary.
  struct NameCase {
    std::string record, name;
  };
  const NameCase names[] = {
      {"NAME  \t Lens \xC3\xA9 \t ", "Lens \xC3\xA9"},
      {"NAME a\xED\xA0\x80" "b\xC0\xAF" "c\xFF", "a???b??c?"},
      {"NAME " + std::string(62, 'x') + "\xC3\xA9", std::string(62, 'x')},
  };
  for (const NameCase& c : names) {
    const Outcome named =
        Parse(LensFormat::Zemax, Edited(kZemax, "NAME Test singlet", c.record), "n.zmx");
    ASSERT_TRUE(named.read) << named.message;
    EXPECT_EQ(std::string(named.lens.name), c.name);
  }
}

// What the image and object surfaces say does not matter; records this
// reader does not know are passed over.
TEST(ZemaxFile, TheImageAndUnknownRecordsAreIgnored) {
  const std::string variants[] = {
      Edited(kZemax, "  CURV 0.0 0 0 0 0 \"\"\n  DISZ 0\n",
             "  TYPE EVENASPH\n  CURV -0.01 0 0 0 0 \"\"\n  CONI -1\n  DISZ 0\n"),
      Edited(kZemax, "  DISZ INFINITY\n", "  DISZ 1000\n"),
      Edited(kZemax, "  MIRR 2 0\n", "  MIRR 2 0\n  PARM 1 0\n  CLAP 0 10 0\n  XYZZ 1 2 3\n"),
      Edited(kZemax, "UNIT MM X W X CM MR CPMM\n", ""),
  };
  const Lens reference = Parse(LensFormat::Zemax, kZemax, "singlet.zmx").lens;
  for (const std::string& text : variants) {
    SCOPED_TRACE(text);
    const Outcome outcome = Parse(LensFormat::Zemax, text, "singlet.zmx");
    ASSERT_TRUE(outcome.read) << outcome.message;
    EXPECT_EQ(FormatLensFile(outcome.lens), FormatLensFile(reference));
  }
}

// A STOP on a curved surface becomes a flat stop at its vertex, on the side
// away from the glass; the focal length, paraxial, does not change.
TEST(ZemaxFile, AStopOnACurvedSurfaceIsPutFlatAtItsVertex) {
  const std::string front = Edited(Edited(kZemax, "  STOP\n", ""), "SURF 2\n", "SURF 2\n  STOP\n");
  const std::string back = Edited(Edited(kZemax, "  STOP\n", ""), "SURF 3\n", "SURF 3\n  STOP\n");
  const Outcome atFront = Parse(LensFormat::Zemax, front, "front.zmx");
  const Outcome atBack = Parse(LensFormat::Zemax, back, "back.zmx");
  ASSERT_TRUE(atFront.read) << atFront.message;
  ASSERT_TRUE(atBack.read) << atBack.message;
  ASSERT_EQ(atFront.lens.count, 4);
  ASSERT_EQ(atBack.lens.count, 4);
  // In front of the 50 mm radius (bowing away from the front): the stop,
  // in the air before it, 0 mm from its vertex, as wide as the surface.
  const LensSurface& stopFront = atFront.lens.surfaces[1];
  EXPECT_TRUE(stopFront.stop);
  EXPECT_EQ(stopFront.radius, 0.0);
  EXPECT_EQ(stopFront.thickness, 0.0);
  EXPECT_EQ(stopFront.ior, 1.0);
  EXPECT_EQ(stopFront.diameter, 20.0);
  EXPECT_EQ(stopFront.line, 16);  // its STOP record's
  EXPECT_EQ(atFront.lens.surfaces[2].radius, 50.0);
  EXPECT_FALSE(atFront.lens.surfaces[2].stop);
  // Behind the -50 mm one: the surface's gap moves to the stop, in air.
  const LensSurface* s = atBack.lens.surfaces;
  EXPECT_EQ(s[2].radius, -50.0);
  EXPECT_EQ(s[2].thickness, 0.0);
  EXPECT_TRUE(s[3].stop);
  EXPECT_EQ(s[3].thickness, 47.5);
  EXPECT_EQ(s[3].ior, 1.0);
  const double efl = FocusOf(Parse(LensFormat::Zemax, kZemax, "s.zmx").lens, kDLineNm).efl;
  EXPECT_DOUBLE_EQ(FocusOf(atFront.lens, kDLineNm).efl, efl);
  EXPECT_DOUBLE_EQ(FocusOf(atBack.lens, kDLineNm).efl, efl);
}

std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

TEST(ZemaxFile, BadFilesAreRefusedWithTheirLines) {
  const std::string glass = "  GLAS N-BK7 0 0 1.5168 6.4167E+001 0 0 0 0 0 0\n";
  const BadCase cases[] = {
      {"an asphere", Edited(kZemax, "SURF 2\n  TYPE STANDARD", "SURF 2\n  TYPE EVENASPH"), 17,
       "an asphere (TYPE \"EVENASPH\"): this program reads spheres and planes (TYPE STANDARD) "
       "only"},
      {"a coordinate break", Edited(kZemax, "SURF 1\n  STOP\n  TYPE STANDARD",
                                    "SURF 1\n  STOP\n  TYPE COORDBRK"),
       12, "a coordinate break (TYPE \"COORDBRK\")"},
      {"another type", Edited(kZemax, "SURF 3\n  TYPE STANDARD", "SURF 3\n  TYPE TOROIDAL"), 24,
       "a surface (TYPE \"TOROIDAL\")"},
      {"a conic", Edited(kZemax, "  MIRR 2 0\n", "  CONI -1.2\n"), 19,
       "a conic (CONI -1.2): this program reads spheres and planes"},
      {"a glass by name only", Edited(kZemax, glass, "  GLAS N-BK7\n"), 21,
       "glass \"N-BK7\" is given by name only: this program needs its n_d and V_d in the 5th "
       "and 6th fields of GLAS"},
      {"a glass with no index", Edited(kZemax, glass, "  GLAS N-BK7 0 0 0 0\n"), 21,
       "given by name only"},
      {"a mirror", Edited(kZemax, glass, "  GLAS MIRROR 0 0 0 0\n"), 21, "a mirror"},
      {"inches", Edited(kZemax, "UNIT MM", "UNIT IN"), 4,
       "units \"IN\": this program reads lengths in millimetres only (UNIT MM)"},
      {"not sequential", Edited(kZemax, "MODE SEQ", "MODE NSC"), 2, "not a sequential file"},
      {"surfaces out of order", Edited(kZemax, "SURF 3", "SURF 5"), 23,
       "SURF 5 where SURF 3 was due"},
      {"an infinite gap in the lens", Edited(kZemax, "  DISZ 4.0", "  DISZ INFINITY"), 20,
       "DISZ: a thickness inside the lens must be finite"},
      {"no semi-diameter", Edited(kZemax, "  DIAM 1.0E+001 1 0 0 1 \"\"\n", ""), 16,
       "the surface has no DIAM (its semi-diameter)"},
      {"a semi-diameter of 0", Edited(kZemax, "  DIAM 1.0E+001", "  DIAM 0"), 22, "DIAM 0:"},
      {"a curvature that is no number", Edited(kZemax, "CURV 2.0E-002", "CURV 2,0E-002"), 18,
       "CURV \"2,0E-002\" is not a number"},
      {"a radius too large", Edited(kZemax, "CURV 0.0 0 0 0 0 \"\"\n  DISZ 5.0",
                                    "CURV 1e-9 0 0 0 0 \"\"\n  DISZ 5.0"),
       10, "radii must be within 1e5 mm"},
      {"V_d out of range", Edited(kZemax, "6.4167E+001", "5"), 21,
       "V_d 5 must be 0 (no dispersion) or from 10 to 150"},
      {"no stop", Edited(kZemax, "  STOP\n", ""), 10, "the lens has no stop: give one surface a "
                                                      "STOP record"},
      {"glass before the image", Edited(kZemax, "  DISZ 47.5\n", "  DISZ 47.5\n" + glass), 23,
       "the index after the last surface is 1.5168, but the image is in air"},
      {"glass before the lens", Edited(kZemax, "  DISZ INFINITY\n", "  DISZ INFINITY\n" + glass),
       10, "the object space (SURF 0) is glass"},
      {"a NUL", Edited(kZemax, "SURF 3", std::string("SURF\0 3", 7)), 23, "a NUL character"},
      {"a control character", Edited(kZemax, "SURF 3", "SURF\x1b 3"), 23, "a control character"},
      {"UTF-16 without its mark", Utf16(kZemax).substr(2), 1,
       "a NUL character: the file is damaged, or UTF-16 without its byte-order mark"},
      {"UTF-16 big-endian", "\xFE\xFF" + Utf16(kZemax).substr(3), 1, "UTF-16 big-endian"},
      {"UTF-16 cut in half a character", Utf16(kZemax).substr(0, 2 + 2 * 35 + 1), 3,
       "ends in half a character"},
      {"no surfaces", "VERS 1\nMODE SEQ\n", 1, "0 SURF records"},
      {"one surface between the object and the image", kZemax.substr(0, kZemax.find("SURF 3")),
       10, "1 surface: a lens has 2 to 32"},
  };
  for (const BadCase& c : cases) {
    ExpectRefused(LensFormat::Zemax, "test.zmx", c);
  }
}

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Lens ReadFormat(const std::string& name) {
  Lens lens{};
  char message[512] = "";
  EXPECT_TRUE(ReadLensFile((kFormats + name).c_str(), &lens, message, sizeof message)) << message;
  return lens;
}

TEST(ZemaxFile, AUtf16FileReadsAsItsUtf8Twin) {
  ASSERT_EQ(FileBytes(kFormats + "double-gauss-50.zmx").rfind("\xFF\xFE", 0), 0u);
  const Lens utf16 = ReadFormat("double-gauss-50.zmx");
  const Lens utf8 = ReadFormat("double-gauss-50-utf8.zmx");
  EXPECT_EQ(FormatLensFile(utf16), FormatLensFile(utf8));
  ASSERT_EQ(utf16.count, utf8.count);
  for (int i = 0; i < utf16.count; ++i) {
    EXPECT_EQ(utf16.surfaces[i].line, utf8.surfaces[i].line);
  }
}

// Large: kept off the stack.
GhostSystem g_systems[2];
GhostImage g_images[2][kMaxGhosts];

// The double-Gauss written by tests/optics/lens_formats/make_formats.py as a
// table and as Zemax files, and as --print-lens printed the table: the same
// lens, to the last bit, so the same printed text and the same ghosts.
TEST(LensFormats, TheDoubleGaussReadsTheSameInEveryFormat) {
  const Lens toml = ReadFormat("double-gauss-50.toml");
  EXPECT_EQ(toml.count, 11);
  const std::string printed = FormatLensFile(toml);
  for (const char* name : {"double-gauss-50.dat", "double-gauss-50.zmx",
                           "double-gauss-50-utf8.zmx"}) {
    SCOPED_TRACE(name);
    const Lens lens = ReadFormat(name);
    EXPECT_EQ(FormatLensFile(lens), printed);
    ASSERT_TRUE(BuildGhostSystem(toml, 2.8, &g_systems[0]));
    ASSERT_TRUE(BuildGhostSystem(lens, 2.8, &g_systems[1]));
    ASSERT_EQ(g_systems[0].count, g_systems[1].count);
    for (const double t : {0.0, 0.05, 0.2}) {
      ComputeGhosts(g_systems[0], t, g_images[0]);
      ComputeGhosts(g_systems[1], t, g_images[1]);
      for (int g = 0; g < g_systems[0].count; ++g) {
        for (int c = 0; c < kLensChannels; ++c) {
          EXPECT_EQ(g_images[0][g].radius[c], g_images[1][g].radius[c]);
          EXPECT_EQ(g_images[0][g].intensity[c], g_images[1][g].intensity[c]);
        }
      }
    }
  }
  // And the same surfaces as the preset, which also has Abbe numbers.
  const std::string preset = std::string(GLARESCOPE_SOURCE_DIR) + "/lenses/double-gauss-50.toml";
  Lens gauss{};
  char message[512] = "";
  ASSERT_TRUE(ReadLensFile(preset.c_str(), &gauss, message, sizeof message)) << message;
  ASSERT_EQ(gauss.count, toml.count);
  for (int i = 0; i < gauss.count; ++i) {
    EXPECT_EQ(gauss.surfaces[i].radius, toml.surfaces[i].radius);
    EXPECT_EQ(gauss.surfaces[i].thickness, toml.surfaces[i].thickness);
    EXPECT_EQ(gauss.surfaces[i].ior, toml.surfaces[i].ior);
    EXPECT_EQ(gauss.surfaces[i].diameter, toml.surfaces[i].diameter);
  }
}

void ExpectSameLens(const Lens& a, const Lens& b) {
  EXPECT_STREQ(a.name, b.name);
  ASSERT_EQ(a.count, b.count);
  EXPECT_EQ(a.fnumber, b.fnumber);
  EXPECT_EQ(a.blades, b.blades);
  EXPECT_EQ(a.roundness, b.roundness);
  EXPECT_EQ(a.rotation, b.rotation);
  EXPECT_EQ(a.exposure, b.exposure);
  EXPECT_EQ(a.coating.kind, b.coating.kind);
  EXPECT_EQ(a.coating.ior, b.coating.ior);
  EXPECT_EQ(a.coating.wavelength, b.coating.wavelength);
  for (int i = 0; i < a.count; ++i) {
    const LensSurface& s = a.surfaces[i];
    const LensSurface& t = b.surfaces[i];
    EXPECT_EQ(s.radius, t.radius);
    EXPECT_EQ(s.thickness, t.thickness);
    EXPECT_EQ(s.ior, t.ior);
    EXPECT_EQ(s.abbe, t.abbe);
    EXPECT_EQ(s.diameter, t.diameter);
    EXPECT_EQ(s.stop, t.stop);
  }
}

// Every preset and format fixture printed reads back to the same lens, every
// field and number exactly; so do awkward numbers and names.
TEST(PrintLens, WhatItPrintsReadsBackToTheSameLens) {
  std::vector<std::string> paths;
  for (const std::string& dir : {std::string(GLARESCOPE_SOURCE_DIR) + "/lenses", kFormats}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".py") {
        paths.push_back(entry.path().string());
      }
    }
  }
  Lens odd = Parse(LensFormat::Table, kTable, "x.dat").lens;
  std::strcpy(odd.name, "a \"quoted\" \\ name\t");
  odd.surfaces[1].radius = 1.0 / 3.0;
  odd.surfaces[1].radius = 50.000000000000007;
  odd.surfaces[0].thickness = 1e-7;
  odd.exposure = 123456.789;
  odd.rotation = -0.0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Lens lens{};
    char message[512] = "";
    ASSERT_TRUE(ReadLensFile(path.c_str(), &lens, message, sizeof message)) << message;
    const std::string text = FormatLensFile(lens);
    const Outcome back = Parse(LensFormat::Toml, text, "printed.toml");
    ASSERT_TRUE(back.read) << back.message << "\n" << text;
    ExpectSameLens(back.lens, lens);
  }
  const Outcome back = Parse(LensFormat::Toml, FormatLensFile(odd), "printed.toml");
  ASSERT_TRUE(back.read) << back.message;
  ExpectSameLens(back.lens, odd);
  // Names past ASCII are written as escapes, read back to the same bytes.
  std::strcpy(odd.name, "Objektiv f\xC3\xBCr \xE2\x82\xAC \xF0\x9F\x98\x80");
  const Outcome named = Parse(LensFormat::Toml, FormatLensFile(odd), "printed.toml");
  ASSERT_TRUE(named.read) << named.message;
  EXPECT_STREQ(named.lens.name, odd.name);
  EXPECT_NE(FormatLensFile(odd).find("name = \"Objektiv f\\u00FCr \\u20AC \\U0001F600\""),
            std::string::npos);
  EXPECT_EQ(ExactDecimal(29.475), "29.475");
  EXPECT_EQ(ExactDecimal(1.0), "1.0");
  EXPECT_EQ(ExactDecimal(-40.0), "-40.0");
}

// --print-lens's comment line says the lens's numbers as the "loaded"
// message does, and stays one line whatever the name holds: a TOML name may
// have a newline in it, which would end the comment and leave the rest of
// the name as a line the printed file cannot read back.
TEST(PrintLens, TheNumbersCommentIsOneLineThatReadsBack) {
  Lens lens = Parse(LensFormat::Table, kTable, "x.dat").lens;
  std::strcpy(lens.name, "two\nlines\r\x7f\x01 \xC3\xA9");
  const std::string comment = LensNumbersComment(lens, 1);
  // By hand, the thick lens: 1/f = (n - 1)(1/R1 - 1/R2 + (n - 1) d / (n R1 R2))
  // = 0.5 (0.04 - 2 / 3750), f = 50.676 mm; BFD = f (1 - (n - 1) d / (n R1))
  // = 49.324 mm; the stop in front, 10 mm across, f/5.07.
  EXPECT_EQ(comment, "# two?lines??? \xC3\xA9: EFL 50.68 mm, BFD 49.32 mm, f/5.07, 1 ghost\n");
  const Outcome back = Parse(LensFormat::Toml, comment + FormatLensFile(lens), "printed.toml");
  ASSERT_TRUE(back.read) << back.message;
  EXPECT_STREQ(back.lens.name, lens.name);
  const std::string many = LensNumbersComment(lens, 45);
  EXPECT_EQ(many.substr(many.size() - 12), ", 45 ghosts\n");
}

// The command line's --blades and --coating over what a file says.
TEST(LensOverrides, SetOnlyWhatTheyName) {
  Lens lens = Parse(LensFormat::Table, kTable, "x.dat").lens;
  ApplyLensOverrides(LensOverrides{}, &lens);
  EXPECT_EQ(lens.blades, 0);
  EXPECT_EQ(lens.coating.kind, CoatingKind::None);
  LensOverrides overrides;
  overrides.blades = 7;
  overrides.coatingSet = true;
  overrides.coating = CoatingKind::QuarterWave;
  ApplyLensOverrides(overrides, &lens);
  EXPECT_EQ(lens.blades, 7);
  EXPECT_EQ(lens.coating.kind, CoatingKind::QuarterWave);
  EXPECT_EQ(lens.coating.ior, 1.38);
  EXPECT_EQ(lens.coating.wavelength, 550.0);
}

// UTF-16 LE decoded by hand: pairs, lone halves, NULs and odd lengths.
TEST(TextDecoding, Utf16LittleEndianToUtf8) {
  struct Case {
    std::string bytes;
    bool decodes;
    std::string text;
  };
  const Case cases[] = {
      {std::string("\xFF\xFE" "A\0\xE9\0\xAC\x20", 8), true, "A\xC3\xA9\xE2\x82\xAC"},  // A, e acute, euro
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), true, "\xF0\x9F\x98\x80"},  // a pair: U+1F600
      {std::string("\xFF\xFE\x3D\xD8" "A\0", 6), true, "?A"},                 // a high half alone
      {std::string("\xFF\xFE\x00\xDE" "A\0", 6), true, "?A"},                 // a low half alone
      {std::string("\xFF\xFE\x3D\xD8", 4), true, "?"},                        // a high half at the end
      {std::string("\xFF\xFE" "A\0\0\0B\0", 8), true, std::string("A\0B", 3)},  // NUL kept
      {"\xFF\xFE", true, ""},
      {std::string("\xFF\xFE" "A\0\n\0B", 7), false, ""},                     // half a unit at the end
      {"\xFF", true, "\xFF"},
      {"\xEF\xBB\xBFSURF", true, "SURF"},                                      // UTF-8's mark
      {"SURF 0", true, "SURF 0"},
      {"\xFE\xFF\0A", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string text, problem;
    int line = 0;
    EXPECT_EQ(DecodeText(c.bytes.data(), c.bytes.size(), &text, &problem, &line), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(text, c.text);
    } else {
      EXPECT_FALSE(problem.empty());
      EXPECT_GE(line, 1);
    }
  }
}

// The formats by name, the case ignored; a syntax error in a file not named
// .toml says it was read as TOML.
TEST(LensFormats, TheFormatFollowsTheName) {
  EXPECT_EQ(LensFormatOf("a/b.dat"), LensFormat::Table);
  EXPECT_EQ(LensFormatOf("B.DAT"), LensFormat::Table);
  EXPECT_EQ(LensFormatOf("c.zmx"), LensFormat::Zemax);
  EXPECT_EQ(LensFormatOf("c.Zmx"), LensFormat::Zemax);
  EXPECT_EQ(LensFormatOf("c.toml"), LensFormat::Toml);
  EXPECT_EQ(LensFormatOf("c.txt"), LensFormat::Toml);
  EXPECT_EQ(LensFormatOf("dat"), LensFormat::Toml);
  const Outcome asText = Parse(LensFormat::Toml, kTable, "lens.txt");
  EXPECT_NE(asText.message.find("read as a TOML lens file, by its name"), std::string::npos)
      << asText.message;
  const Outcome asToml = Parse(LensFormat::Toml, kTable, "lens.toml");
  EXPECT_EQ(asToml.message.find("read as a TOML"), std::string::npos) << asToml.message;
}

// The limits of every lens file hold for the new formats too.
TEST(LensFormats, SixtyFourKibibytesAtMost) {
  for (const LensFormat format : {LensFormat::Table, LensFormat::Zemax}) {
    const std::string& base = format == LensFormat::Table ? kTable : kZemax;
    std::string full = base + "#";
    full.resize(static_cast<size_t>(kMaxLensFileBytes) - 1, 'x');
    full += "\n";
    EXPECT_TRUE(Parse(format, full, "limit").read) << Parse(format, full, "limit").message;
    const Outcome over = Parse(format, full + "\n", "limit");
    EXPECT_FALSE(over.read);
    EXPECT_EQ(over.message, "limit:0: over 64 KiB, not read");
  }
}

}  // namespace
