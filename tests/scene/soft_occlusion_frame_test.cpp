// Whole program frames with soft occlusion off are those of the one-sample
// flare, before the mode was ever switched on and after it was switched off.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "driver/driver.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_window.h"

namespace {

// Poses of the tumbling cylinder with the camera at its start: the light seen
// through the tube, half of its square covered by the tube's rim (the centre
// pixel still clear), and hidden behind the tube's side.
const Pose* const kPoses[] = {&kLightThroughTubePose, &kRimHalfCoveredPose,
                              &kCylinderAcrossPose};

class SoftOcclusionFrames : public testing::TestWithParam<const Pose*> {
 protected:
  void SetUp() override {
    g_MazeMode = 0;
    ASSERT_TRUE(OpenPosedWindow(*GetParam()));
  }

  void TearDown() override {
    DestroyMainWindow();
    ScriptedPlatform() = PlatformScript{};
  }

  // Draws `count` frames and returns the last one's pixels.
  static std::vector<unsigned char> Frames(int count) {
    DrawFrames(count);
    std::vector<unsigned char> rgb(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }

  // Key O pressed for one frame and released in the next, as a user does.
  static void ToggleWithKeyO() {
    HoldKey('O', 1);
    DrawFrames(1);
  }

  BoxRecorder m_Boxes;
};

TEST_P(SoftOcclusionFrames, ModeOffIsTheOneSampleFrameBeforeAndAfter) {
  const std::vector<unsigned char> oneSample = Frames(3);

  // With the mode off, whatever the fade holds does not reach the picture.
  g_FlareFade = FlareFade{true, 0.3f, 0.3f, GetParam()->clock};
  EXPECT_TRUE(Frames(1) == oneSample);

  ToggleWithKeyO();
  ASSERT_TRUE(g_SoftOcclusion);
  const std::vector<unsigned char> soft = Frames(3);
  if (GetParam() == &kRimHalfCoveredPose) {
    EXPECT_FALSE(soft == oneSample) << "half covered, the soft flare is dimmer";
  }
  ToggleWithKeyO();
  ASSERT_FALSE(g_SoftOcclusion);
  EXPECT_TRUE(Frames(1) == oneSample);
}

INSTANTIATE_TEST_SUITE_P(Clock, SoftOcclusionFrames,
                         testing::ValuesIn(kPoses),
                         [](const testing::TestParamInfo<const Pose*>& param) {
                           return std::to_string(param.param->clock) + "ms";
                         });

}  // namespace
