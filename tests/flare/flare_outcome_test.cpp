// The flare's record of what it did, on the program's own frames: it says
// drawn exactly when the flare lit the light's pixel, and it follows the
// program's gate, which uses the planes of the frame before.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "flare/flare_outcome.h"
#include "flare/soft_occlusion.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"

namespace {

// The light's image is the middle of the 800 x 600 scene.
bool LightPixelIsLit() {
  const Rgb pixel = ReadPixel(400, 300);
  return pixel.r > 200 && pixel.g > 200;
}

class FlareOutcomeFrames : public testing::Test {
 protected:
  BoxRecorder m_Boxes;  // resets the seam when it goes
};

struct OutcomeCase {
  const Pose* pose;
  bool soft;
  FlareSight sight;
  float intensity;
};

TEST_F(FlareOutcomeFrames, RecordsWhatEachPoseShows) {
  const OutcomeCase cases[] = {
      {&kStartUpPose, false, FlareSight::Drawn, 1.0f},
      {&kCylinderAcrossPose, false, FlareSight::Occluded, 0.0f},
      {&kLightOutsidePose, false, FlareSight::Outside, 0.0f},
      {&kStartUpPose, true, FlareSight::Drawn, 1.0f},
      {&kSoftHalfCoveredPose, true, FlareSight::Drawn, 0.5f},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pose->name << (c.soft ? ", soft" : ""));
    const TestProgramWindow window(*c.pose);
    ASSERT_TRUE(window.ok());
    g_SoftOcclusion = c.soft;
    g_FlareFade = FlareFade{};
    DrawFrames(3);
    EXPECT_STREQ(FlareSightName(g_FlareOutcome.sight), FlareSightName(c.sight));
    EXPECT_NEAR(g_FlareOutcome.intensity, c.intensity, 0.01f);
    EXPECT_EQ(LightPixelIsLit(), c.sight == FlareSight::Drawn);
  }
}

// Turned away, the first frame still passes the gate on the planes of the
// frame that saw the light; the next one is outside.
TEST_F(FlareOutcomeFrames, FollowsTheGateOnTheFrameBeforesPlanes) {
  const TestProgramWindow window(kStartUpPose);
  ASSERT_TRUE(window.ok());
  DrawFrames(2);
  ASSERT_EQ(g_FlareOutcome.sight, FlareSight::Drawn);
  AimCamera(kLightOutsidePose);
  DrawFrames(1);
  EXPECT_STRNE(FlareSightName(g_FlareOutcome.sight), FlareSightName(FlareSight::Outside));
  DrawFrames(1);
  EXPECT_STREQ(FlareSightName(g_FlareOutcome.sight), FlareSightName(FlareSight::Outside));
}

TEST(FlareOutcome, StartsOutsideWithNothingDrawn) {
  g_FlareOutcome = FlareOutcome{FlareSight::Drawn, 0.7f};
  ResetFlareOutcome();
  EXPECT_EQ(g_FlareOutcome.sight, FlareSight::Outside);
  EXPECT_EQ(g_FlareOutcome.intensity, 0.0f);
}

}  // namespace
