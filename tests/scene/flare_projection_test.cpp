// The flare scene's own projection: whatever the maze's last quarter or the
// window's size left in force, the light and its flare are drawn through a
// 45-degree perspective of the 800 x 600 view's own aspect, so that what is
// round is round on the screen.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "driver/driver.h"
#include "flare/flare_chain.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"

namespace {

struct ViewCase {
  const char* name;
  int maze;
  int width, height;  // the client size the window reports
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

const ViewCase kViewCases[] = {
    {"maze on, 800 x 600", 1, 800, 600},
    {"maze off, 800 x 600", 0, 800, 600},
    {"maze on, 1280 x 600", 1, 1280, 600},
    {"maze off, 600 x 800", 0, 600, 800},
    {"maze off, 1 x 1", 0, 1, 1},
};

// How far from the light's pixel (400, 300) the picture stays brighter than
// `level` in green, going along (dx, dy), with the crossing placed between
// the last pixel above and the first below by linear interpolation.
double ReachFromLight(const BackBuffer& frame, int dx, int dy, double level) {
  double previous = frame.at(400, 300)[1];
  for (int step = 1; step < 300; ++step) {
    const double value = frame.at(400 + step * dx, 300 + step * dy)[1];
    if (value < level) {
      return step - 1 + (previous - level) / (previous - value);
    }
    previous = value;
  }
  return 300.0;
}

class FlareProjectionTest : public testing::TestWithParam<ViewCase> {
 protected:
  BoxRecorder m_Boxes;  // resets the seam when it goes
};

TEST_P(FlareProjectionTest, TheFlareSceneHasItsOwnPerspective) {
  const TestProgramWindow window(kStartUpPose);
  ASSERT_TRUE(window.ok());
  g_MazeMode = GetParam().maze;
  ResizeScene(GetParam().width, GetParam().height);
  DrawFrames(2);

  ExpectFlarePerspective();
}

// A chain of one round glow at the light, seen through the open tube at
// start-up, is round on the screen: its extent across over its extent up and
// down, at several levels of its fall-off.
TEST_P(FlareProjectionTest, ARoundSpriteIsRoundOnTheScreen) {
  const TestProgramWindow window(kStartUpPose);
  ASSERT_TRUE(window.ok());
  g_FlareChain.count = 1;
  g_FlareChain.elements[0] = {FlareTexture::HardGlow, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0};
  g_MazeMode = GetParam().maze;
  ResizeScene(GetParam().width, GetParam().height);
  DrawFrames(2);
  const BackBuffer frame = ReadBackBuffer();
  ASSERT_GT(frame.at(400, 300)[1], 200);
  for (const double level : {160.0, 100.0, 60.0}) {
    SCOPED_TRACE(testing::Message() << "green level " << level);
    const double across = ReachFromLight(frame, 1, 0, level) + ReachFromLight(frame, -1, 0, level);
    const double upDown = ReachFromLight(frame, 0, 1, level) + ReachFromLight(frame, 0, -1, level);
    ASSERT_GT(upDown, 10.0);
    EXPECT_NEAR(across / upDown, 1.0, 0.02) << across << " x " << upDown << " px";
  }
}

INSTANTIATE_TEST_SUITE_P(Views, FlareProjectionTest, testing::ValuesIn(kViewCases),
                         [](const testing::TestParamInfo<ViewCase>& param) {
                           std::string name;
                           for (const char* c = param.param.name; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
