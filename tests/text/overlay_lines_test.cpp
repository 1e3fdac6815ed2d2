// The overlay's composed lines, character for character, for known camera
// values and matrices; and lines whose numbers are too long for the buffer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "camera/camera.h"
#include "text/overlay.h"

namespace {

template <class Xyz>
void Set(Xyz& v, float x, float y, float z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

class OverlayLines : public ::testing::Test {
 protected:
  OverlayLines() {
    Set(m_Camera.m_Position, 1.5f, -2.25f, 30.0f);
    Set(m_Camera.m_DirectionVector, 0.0f, 0.0f, -1.0f);
    Set(m_Camera.m_LightSourcePos, 0.0f, 0.0f, -20.0f);
    Set(m_Camera.ptIntersect, 0.1f, 0.2f, -0.3f);
    Set(m_Camera.vLightSourceToCamera, -1.5f, 2.25f, 50.0f);
    Set(m_Camera.vLightSourceToIntersect, 0.75f, -0.5f, 19.5f);
    m_Camera.vLightSourceToCamera.m_Magnitude = 77.0f;  // never shown
    for (int p = 0; p < 6; ++p) {
      const float n = static_cast<float>(p);
      const float plane[4] = {n / 4, 1.0f - n, 0.5f, 100.0f + n};
      std::memcpy(m_Camera.m_FrustumPlanes[p], plane, sizeof plane);
    }
    for (int i = 0; i < 16; ++i) {
      m_Modelview[i] = static_cast<float>(i) * 1.5f - 3.0f;
    }
  }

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

TEST(OverlayFileLine, ShowsTheMessageCutToTheLine) {
  EXPECT_STREQ(ComposeFileLine("FLARE FILE", "a.toml:2: unknown texture \"sun\"", 140).text,
               "FLARE FILE a.toml:2: unknown texture \"sun\"");
  const std::string longMessage(200, 'x');
  const InfoLine cut = ComposeFileLine("FLARE FILE", longMessage.c_str(), 120);
  EXPECT_EQ(std::string(cut.text), "FLARE FILE " + std::string(52, 'x'));
  EXPECT_EQ(cut.y, 120);
  EXPECT_STREQ(ComposeFileLine("LENS FILE", "l.toml:0: has gone", 100).text,
               "LENS FILE l.toml:0: has gone");
}

TEST(OverlayLensLine, ShowsNameStopAndGhostsCutToTheLine) {
  EXPECT_STREQ(ComposeLensLine("Double-Gauss", "2.0", 31, 45, 120).text,
               "LENS Double-Gauss F/2.0 GHOSTS 31 OF 45");
  const std::string longName(80, 'n');
  const InfoLine cut = ComposeLensLine(longName.c_str(), "22", 0, 465, 100);
  EXPECT_EQ(std::string(cut.text), "LENS " + std::string(58, 'n'));
  EXPECT_EQ(cut.y, 100);
}

// A camera flown far away or a degenerate plane: the line is cut at 63
// characters and the rest of the table is unharmed.
TEST_F(OverlayLines, HugeNumbersAreCutAt63Characters) {
  Set(m_Camera.m_Position, 1e30f, -1e30f, 1e30f);
  m_Camera.m_FrustumPlanes[5][0] = FLT_MAX;
  m_Camera.m_FrustumPlanes[5][1] = -FLT_MAX;
  m_Camera.m_FrustumPlanes[0][0] = INFINITY;
  m_Camera.m_FrustumPlanes[0][3] = -INFINITY;

  EXPECT_EQ(Compose(0), "m_Position............. = 1000000015047466219876688855040.00, -");
  EXPECT_EQ(Compose(22), "340282346638528859811704183484516925440.00, -340282346638528859");
  EXPECT_EQ(Compose(17), "inf, 1.00, 0.50, -inf");
  EXPECT_EQ(Compose(1), kExpected[1].text);
  EXPECT_EQ(Compose(21), kExpected[21].text);
}

}  // namespace
