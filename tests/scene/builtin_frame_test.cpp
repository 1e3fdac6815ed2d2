// The built-in chain's frames, pixel for pixel: a checksum of the back buffer
// after the program's own frames, against the figures recorded from the
// program before its flare textures came from one table (commit fa2b0ce) on
// Mesa's llvmpipe. A different Mesa may round differently; then record the
// figures anew from that commit's build with GLARESCOPE_PRINT_FRAME_SUMS=1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "camera/camera.h"
#include "driver/driver.h"
#include "maze/maze.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_readback.h"

namespace {

// FNV-1a over the 800 x 600 RGB back buffer.
uint64_t FrameSum() {
  uint64_t sum = 14695981039346656037ull;
  for (uint8_t byte : ReadBackBuffer().rgb) {
    sum = (sum ^ byte) * 1099511628211ull;
  }
  return sum;
}

struct FrameCase {
  const char* name;
  float heading, pitch;  // the camera's, after the set-up
  uint64_t sum;
};

// Straight ahead, where the cylinder hides the light; the chain spread to
// the centre from either side; the light near the view's edge.
const FrameCase kFrames[] = {
    {"AheadBehindTheCylinder", 0.0f, 0.0f, 0xd7d9fbc69ecbb589ull},
    {"TurnedRight", 12.0f, 4.0f, 0x084e6627154eec53ull},
    {"TurnedLeftAndDown", -18.0f, -9.0f, 0xae3e570ef40e0555ull},
    {"NearTheEdge", 24.0f, 0.0f, 0xecc28f62e34a9c4aull},
};

class BuiltInFrames : public testing::TestWithParam<FrameCase> {
 protected:
  void SetUp() override {
    g_MazeMode = 0;
    ScriptedPlatform().milliseconds = [] { return 2500u; };
  }
  void TearDown() override {
    DestroyMainWindow();
  }
  BoxRecorder m_Boxes;  // resets the seam when it goes
};

// Two frames: the first gives the frustum planes the second's flare is tested against.
TEST_P(BuiltInFrames, AreThoseOfTheProgramBeforeTheTextureTable) {
  ASSERT_TRUE(OpenProgramWindow());
  g_Camera.m_Heading = GetParam().heading;
  g_Camera.m_Pitch = GetParam().pitch;
  DrawScene();
  DrawScene();
  const uint64_t sum = FrameSum();
  if (std::getenv("GLARESCOPE_PRINT_FRAME_SUMS") != nullptr) {
    std::printf("%s 0x%016llxull\n", GetParam().name, static_cast<unsigned long long>(sum));
  }
  EXPECT_EQ(sum, GetParam().sum) << std::hex << "0x" << sum;
}

INSTANTIATE_TEST_SUITE_P(Scene, BuiltInFrames, testing::ValuesIn(kFrames),
                         [](const testing::TestParamInfo<FrameCase>& param) {
                           return param.param.name;
                         });

}  // namespace
