// The overlay's composed lines, character for character, for known camera
// values and matrices; and lines whose numbers are too long for the buffer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "state/state.h"
#include "text/overlay.h"

namespace {

// Sets only x, y and z, so it serves each of the camera's vector types, and a further member such
// as m_Magnitude keeps its value.
template <class Xyz>
void Set(Xyz& v, float x, float y, float z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

// gtest builds a new fixture for each test, so the extreme values that one test writes into
// m_Camera never reach another. The constructor fills every input that ComposeInfoLines reads with
// known numbers.
class OverlayLines : public ::testing::Test {
 protected:
  OverlayLines() {
    Set(m_Camera.m_Position, 1.5f, -2.25f, 30.0f);
    Set(m_Camera.m_DirectionVector, 0.0f, 0.0f, -1.0f);
    Set(m_Camera.m_LightSourcePos, 0.0f, 0.0f, -20.0f);
    Set(m_Camera.ptIntersect, 0.1f, 0.2f, -0.3f);
    Set(m_Camera.vLightSourceToCamera, -1.5f, 2.25f, 50.0f);
    Set(m_Camera.vLightSourceToIntersect, 0.75f, -0.5f, 19.5f);
    // PutXyz copies x, y and z alone. 77.00 occurs in no expected row, so a magnitude that slipped
    // into the table would show up as a mismatch.
    m_Camera.vLightSourceToCamera.m_Magnitude = 77.0f;  // never shown
    // Every plane gets its own numbers, so planes shown in the wrong order cannot pass: plane 3 is
    // 0.75, -2, 0.5, 103 and belongs in row 20, since the planes start at row 17.
    for (int p = 0; p < 6; ++p) {
      const float n = static_cast<float>(p);
      const float plane[4] = {n / 4, 1.0f - n, 0.5f, 100.0f + n};
      std::memcpy(m_Camera.m_FrustumPlanes[p], plane, sizeof plane);
    }
    // All sixteen elements differ, which exposes a transposed matrix. Elements 4 to 7 are 3.0,
    // 4.5, 6.0 and 7.5 and must stand side by side in row 8, because a displayed row is one GL
    // column.
    for (int i = 0; i < 16; ++i) {
      m_Modelview[i] = static_cast<float>(i) * 1.5f - 3.0f;
    }
  }

  // Composes the whole table even for one row, so a line that overran its buffer could still spoil
  // the row asked for. The text is returned as a string because the array ends with the call;
  // `row` must lie in 0 to kInfoRowCount - 1.
  std::string Compose(int row) {
    InfoLine lines[kInfoRowCount];
    ComposeInfoLines(m_Camera, m_Modelview, m_Projection, lines);
    return lines[row].text;
  }

  Camera m_Camera;
  float m_Modelview[16];
  // gluPerspective(45, 4 / 3, 1, 1000), column after column.
  float m_Projection[16] = {1.81066f, 0, 0, 0, 0, 2.41421f, 0, 0,
                            0, 0, -1.002002f, -1, 0, 0, -2.002002f, 0};
};

struct ExpectedLine {
  int y;
  const char* text;
};

// Indexed by row, in the order of the overlay's own table: vectors 0 to 5, modelview 7 to 10,
// projection 12 to 15, planes 17 to 22, with titles at 6, 11 and 16. The last two projection rows
// show their third and fourth values with three decimals, so -1.002002 reads -1.002.
const ExpectedLine kExpected[kInfoRowCount] = {
    {720, "m_Position............. = 1.50, -2.25, 30.00"},
    {700, "m_DirectionVector...... = 0.00, 0.00, -1.00"},
    {680, "m_LightSourcePos....... = 0.00, 0.00, -20.00"},
    {660, "ptIntersect............ = 0.10, 0.20, -0.30"},
    {640, "vLightSourceToCamera... = -1.50, 2.25, 50.00"},
    {620, "vLightSourceToIntersect = 0.75, -0.50, 19.50"},
    {580, "GL_MODELVIEW_MATRIX"},
    {560, "-3.00, -1.50, 0.00, 1.50"},
    {540, "3.00, 4.50, 6.00, 7.50"},
    {520, "9.00, 10.50, 12.00, 13.50"},
    {500, "15.00, 16.50, 18.00, 19.50"},
    {460, "GL_PROJECTION_MATRIX"},
    {440, "1.81, 0.00, 0.00, 0.00"},
    {420, "0.00, 2.41, 0.00, 0.00"},
    {400, "0.00, 0.00, -1.002, -1.000"},
    {380, "0.00, 0.00, -2.002, 0.000"},
    {320, "FRUSTUM CLIPPING PLANES"},
    {300, "0.00, 1.00, 0.50, 100.00"},
    {280, "0.25, 0.00, 0.50, 101.00"},
    {260, "0.50, -1.00, 0.50, 102.00"},
    {240, "0.75, -2.00, 0.50, 103.00"},
    {220, "1.00, -3.00, 0.50, 104.00"},
    {200, "1.25, -4.00, 0.50, 105.00"},
};

TEST_F(OverlayLines, EveryRowIsComposedExactlyAtItsHeight) {
  InfoLine lines[kInfoRowCount];
  ComposeInfoLines(m_Camera, m_Modelview, m_Projection, lines);
  for (int row = 0; row < kInfoRowCount; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(lines[row].y, kExpected[row].y);
    EXPECT_STREQ(lines[row].text, kExpected[row].text);
  }
}

TEST(OverlayFpsLine, ShowsTheRateWithTwoDecimalsAt160) {
  EXPECT_STREQ(ComposeFpsLine(0.0f).text, "FPS 0.00");
  EXPECT_STREQ(ComposeFpsLine(200.0f).text, "FPS 200.00");
  // The value is rounded, not truncated: 59.996 gives 60.00, not 59.99.
  EXPECT_STREQ(ComposeFpsLine(59.996f).text, "FPS 60.00");
  EXPECT_EQ(ComposeFpsLine(1.0f).y, 160);
}

TEST(OverlaySoftOcclusionLine, ShowsFractionAndIntensityWithThreeDecimalsAt140) {
  EXPECT_STREQ(ComposeSoftOcclusionLine(1.0f, 1.0f).text,
               "SOFT OCCLUSION fraction 1.000 intensity 1.000");
  EXPECT_STREQ(ComposeSoftOcclusionLine(0.5f, 0.36787944f).text,
               "SOFT OCCLUSION fraction 0.500 intensity 0.368");
  EXPECT_STREQ(ComposeSoftOcclusionLine(0.0f, 0.0004f).text,
               "SOFT OCCLUSION fraction 0.000 intensity 0.000");
  EXPECT_EQ(ComposeSoftOcclusionLine(0.0f, 0.0f).y, 140);
}

// A null `lens` means that the expected first row is put together in the test, since it contains a
// string built at run time.
struct LensRowsCase {
  const char* name;
  LensRowsFigures figures;
  const char* lens;
  const char* exposure;
};

// Longer than a whole line, so it has to be cut. It must be defined above the table, whose
// initializer takes its c_str(); the pointer stays good because the string is const and lives as
// long as the program.
const std::string kLongName(80, 'n');
// "LENS " takes 5 characters and the figures 23, which leaves 63 - 5 - 23 = 35 for the name.
const std::string kCutName(63 - 5 - 23, 'n');  // what " F/22 GHOSTS 465 OF 465" leaves

// Both rows whole; a long name is cut so that the figures after it stay.
const LensRowsCase kLensRowsCases[] = {
    {"wide open, AUTO", {"Double-Gauss 50 mm f/2", "2.0", 31, 45, true, 0, 50.3621},
     "LENS Double-Gauss 50 mm f/2 F/2.0 GHOSTS 31 OF 45", "EXPOSURE AUTO +0 EV EFL 50.36 MM"},
    {"FIXED, darker", {"Triplet", "11", 1, 15, false, -3, 49.96},
     "LENS Triplet F/11 GHOSTS 1 OF 15", "EXPOSURE FIXED -3 EV EFL 49.96 MM"},
    {"brighter, long focal length", {"T", "5.6", 0, 1, true, 20, 1234.5},
     "LENS T F/5.6 GHOSTS 0 OF 1", "EXPOSURE AUTO +20 EV EFL 1234.50 MM"},
    {"a long name", {kLongName.c_str(), "22", 465, 465, false, -20, 100.0},
     nullptr, "EXPOSURE FIXED -20 EV EFL 100.00 MM"},
};

TEST(OverlayLensRows, ShowNameStopGhostsExposureAndFocalLengthWithinTheLine) {
  for (const LensRowsCase& c : kLensRowsCases) {
    SCOPED_TRACE(c.name);
    InfoLine rows[kLensRowCount];
    ComposeLensRows(c.figures, 120, rows);
    const std::string lens = c.lens != nullptr ? c.lens : "LENS " + kCutName + " F/22 GHOSTS 465 OF 465";
    EXPECT_EQ(rows[0].text, lens);
    EXPECT_EQ(rows[1].text, std::string(c.exposure));
    EXPECT_EQ(rows[0].y, 120);
    EXPECT_EQ(rows[1].y, 100);
    for (const InfoLine& row : rows) {
      EXPECT_LE(std::strlen(row.text), 63u);
    }
  }
}

// Only the texts are listed; the number of rows comes from the vector's size and each height from
// the row's index.
struct MessageRowsCase {
  const char* name;
  const char* label;
  std::string message;
  std::vector<std::string> rows;  // from the top, at y = 140, 120, 100
};

// "FLARE FILE" and "SCREENSHOT" both have ten letters, so with the space this indent serves both.
// "LENS FILE" is one shorter, and its cases indent by 10.
const std::string kIndent(11, ' ');  // under the message after "FLARE FILE "

// A row has 63 characters less the label and its space: 52 for the ten-letter labels, 53 for "LENS
// FILE". A break counts only beyond half of that, so the space at index 1 of "a yyy..." is passed
// over and the row is cut at 53. In the clause case the last space that fits lies between "36.11"
// and "mm", yet the row ends after the earlier comma, because the remaining 31 characters fit on
// one row.
const MessageRowsCase kMessageRowsCases[] = {
    {"short", "FLARE FILE", "a.toml:2: unknown texture \"sun\"",
     {"FLARE FILE a.toml:2: unknown texture \"sun\""}},
    {"broken at the last space", "FLARE FILE",
     "my-flare.toml:12: colour must hold three or four numbers, each from 0 to 1, but has "
     "five of them",
     {"FLARE FILE my-flare.toml:12: colour must hold three or four",
      kIndent + "numbers, each from 0 to 1, but has five of them"}},
    {"no space: cut where full, three rows at most", "FLARE FILE", std::string(200, 'x'),
     {"FLARE FILE " + std::string(52, 'x'), kIndent + std::string(52, 'x'),
      kIndent + std::string(52, 'x')}},
    {"a space early in the row does not break it", "LENS FILE",
     "a " + std::string(60, 'y'),
     {"LENS FILE a " + std::string(51, 'y'), std::string(10, ' ') + std::string(9, 'y')}},
    {"exactly one row", "SCREENSHOT", std::string(52, 'z'),
     {"SCREENSHOT " + std::string(52, 'z')}},
    {"a clause kept whole when the rest fits on the next row", "LENS FILE",
     "loaded double-gauss-50.toml: EFL 50.36 mm, BFD 36.11 mm, f/2.03, 45 ghosts",
     {"LENS FILE loaded double-gauss-50.toml: EFL 50.36 mm,",
      std::string(10, ' ') + "BFD 36.11 mm, f/2.03, 45 ghosts"}},
    {"a comma does not shorten a row when more rows follow", "FLARE FILE",
     std::string(30, 'a') + ", " + std::string(10, 'b') + " " + std::string(60, 'c'),
     {"FLARE FILE " + std::string(30, 'a') + ", " + std::string(10, 'b'),
      kIndent + std::string(52, 'c'), kIndent + std::string(8, 'c')}},
    {"a path broken after its last slash", "SCREENSHOT",
     "/home/someone-with-a-long-name/Pictures/glarescope-20261224-203000.png",
     {"SCREENSHOT /home/someone-with-a-long-name/Pictures/",
      std::string(11, ' ') + "glarescope-20261224-203000.png"}},
};

TEST(OverlayMessageRows, WrapOntoAtMostThreeRows) {
  for (const MessageRowsCase& c : kMessageRowsCases) {
    SCOPED_TRACE(c.name);
    InfoLine rows[kMessageRowsMax];
    const int used = ComposeMessageRows(c.label, c.message.c_str(), 140, rows);
    // Has to stop the test on a mismatch, because the loop below indexes c.rows by `used`.
    ASSERT_EQ(used, static_cast<int>(c.rows.size()));
    for (int i = 0; i < used; ++i) {
      EXPECT_EQ(std::string(rows[i].text), c.rows[i]);
      EXPECT_EQ(rows[i].y, 140 - 20 * i);
    }
  }
}

class OverlayStatusRows : public ::testing::Test {
 protected:
  // The rows depend on global state as well as on `now`; passing the time in keeps the real clock
  // out of the expectations. Heights are appended to `ys` without clearing it, so hand over an
  // empty vector.
  static std::vector<std::string> Rows(uint32_t now, std::vector<int>* ys = nullptr) {
    InfoLine rows[kStatusRowsMax];
    const int count = ComposeStatusRows(now, rows);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
      texts.push_back(rows[i].text);
      if (ys != nullptr) {
        ys->push_back(rows[i].y);
      }
    }
    return texts;
  }
};

// An empty result also needs soft occlusion off and no lens in use, as either would add rows of
// its own.
TEST_F(OverlayStatusRows, NoneWithoutPauseScreenshotOrFileProblem) {
  EXPECT_TRUE(Rows(1000).empty());
}

TEST_F(OverlayStatusRows, PausedThenTheScreenshotThenTheWrappedFlareFileMessage) {
  SetPaused(true, 500);
  std::snprintf(g_ScreenshotMessage, sizeof g_ScreenshotMessage, "%s",
                "/home/me/Pictures/glarescope-20261224-203000.png");
  // The row shows while this minus `now` is above zero: at 2999 one millisecond is left, at 3000
  // none.
  g_ScreenshotMessageUntil = 3000;
  std::snprintf(g_FlareFileMessage, sizeof g_FlareFileMessage, "%s",
                "my-flare.toml:12: colour must hold three or four numbers, each from 0 to 1, "
                "but has five of them");
  std::vector<int> ys;
  EXPECT_EQ(Rows(2999, &ys),
            (std::vector<std::string>{
                "PAUSED", "SCREENSHOT /home/me/Pictures/glarescope-20261224-203000.png",
                "FLARE FILE my-flare.toml:12: colour must hold three or four",
                kIndent + "numbers, each from 0 to 1, but has five of them"}));
  EXPECT_EQ(ys, (std::vector<int>{140, 120, 100, 80}));
  // Two seconds on, the screenshot's row is gone and the rest move up.
  EXPECT_EQ(Rows(3000).size(), 3u);
  EXPECT_EQ(Rows(3000)[1], "FLARE FILE my-flare.toml:12: colour must hold three or four");
}

TEST_F(OverlayStatusRows, RowsBelowTheScreenAreLeftOut) {
  g_SoftOcclusion = true;
  SetPaused(true, 0);
  // Three rows of 52 hold 156 characters, so this is far more than a message can show; snprintf
  // also cuts it to the size of each global buffer.
  const std::string longest(300, 'x');
  std::snprintf(g_ScreenshotMessage, sizeof g_ScreenshotMessage, "%s", longest.c_str());
  g_ScreenshotMessageUntil = 100;
  std::snprintf(g_FlareFileMessage, sizeof g_FlareFileMessage, "%s", longest.c_str());
  std::vector<int> ys;
  // Rows 20 apart from 140 down to 0 make (140 - 0) / 20 + 1 = 8, which is also kStatusRowsMax. A
  // row at exactly 0 still counts as on the screen.
  EXPECT_EQ(Rows(0, &ys).size(), 8u);  // 140 down to 0: the last flare-file row is cut
  EXPECT_EQ(ys.back(), 0);
}

// A camera flown far away or a degenerate plane: the line is cut at 63
// characters and the rest of the table is unharmed.
TEST_F(OverlayLines, HugeNumbersAreCutAt63Characters) {
  // The label and " = " take 26 characters and 1e30f prints 31 digits before ".00", so the line is
  // full right after the minus sign of y.
  Set(m_Camera.m_Position, 1e30f, -1e30f, 1e30f);
  m_Camera.m_FrustumPlanes[5][0] = FLT_MAX;
  m_Camera.m_FrustumPlanes[5][1] = -FLT_MAX;
  // Infinities are short in print, so plane 0's row stays whole and reads "inf" and "-inf".
  m_Camera.m_FrustumPlanes[0][0] = INFINITY;
  m_Camera.m_FrustumPlanes[0][3] = -INFINITY;

  EXPECT_EQ(Compose(0), "m_Position............. = 1000000015047466219876688855040.00, -");
  EXPECT_EQ(Compose(22), "340282346638528859811704183484516925440.00, -340282346638528859");
  EXPECT_EQ(Compose(17), "inf, 1.00, 0.50, -inf");
  // Rows 1 and 21 lie next to the two cut rows in the array, where text written past a line's end
  // or start would show first.
  EXPECT_EQ(Compose(1), kExpected[1].text);
  EXPECT_EQ(Compose(21), kExpected[21].text);
}

}  // namespace
