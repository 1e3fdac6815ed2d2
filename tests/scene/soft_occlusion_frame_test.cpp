// Whole program frames with soft occlusion off are those of the one-sample
// flare, before the mode was ever switched on and after it was switched off.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_window.h"

namespace {

// Clock readings of the tumbling cylinder with the camera at its start: the
// light seen through the tube, half of its square covered by the tube's rim
// (the centre pixel still clear), and hidden behind the tube's side.
constexpr uint32_t kLightInView = 9000;
constexpr uint32_t kHalfCovered = 9379;
constexpr uint32_t kCovered = 4500;

class SoftOcclusionFrames : public testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    g_MazeMode = 0;
    const uint32_t now = GetParam();
    ScriptedPlatform().milliseconds = [now] { return now; };
    ASSERT_TRUE(CreateMainWindow("Glarescope", 800, 600, 32, false));
  }

  void TearDown() override {
    DestroyMainWindow();
    ScriptedPlatform() = PlatformScript{};
  }

  // Draws `count` frames and returns the last one's pixels.
  static std::vector<unsigned char> Frames(int count) {
    for (int i = 0; i < count; ++i) {
      DrawScene();
    }
    std::vector<unsigned char> rgb(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }

  // Key O pressed for one frame and released in the next, as a user does.
  static void ToggleWithKeyO() {
    g_Keys['O'] = true;
    DrawScene();
    g_Keys['O'] = false;
    DrawScene();
  }

  BoxRecorder m_Boxes;
};

TEST_P(SoftOcclusionFrames, ModeOffIsTheOneSampleFrameBeforeAndAfter) {
  const std::vector<unsigned char> oneSample = Frames(3);

  // With the mode off, whatever the fade holds does not reach the picture.
  g_FlareFade = FlareFade{true, 0.3f, 0.3f, GetParam()};
  EXPECT_TRUE(Frames(1) == oneSample);

  ToggleWithKeyO();
  ASSERT_TRUE(g_SoftOcclusion);
  const std::vector<unsigned char> soft = Frames(3);
  if (GetParam() == kHalfCovered) {
    EXPECT_FALSE(soft == oneSample) << "half covered, the soft flare is dimmer";
  }
  ToggleWithKeyO();
  ASSERT_FALSE(g_SoftOcclusion);
  EXPECT_TRUE(Frames(1) == oneSample);
}

INSTANTIATE_TEST_SUITE_P(Clock, SoftOcclusionFrames,
                         testing::Values(kLightInView, kHalfCovered, kCovered),
                         [](const testing::TestParamInfo<uint32_t>& param) {
                           return std::to_string(param.param) + "ms";
                         });

}  // namespace
