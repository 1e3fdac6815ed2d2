// The flare with soft occlusion on: every sprite's alpha scaled by the faded
// intensity, nothing drawn below 1/255 while the flare's state steps still run.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/camera.h"
#include "flare/soft_occlusion.h"
#include "platform/platform_script.h"
#include "state/state.h"
#include "tests/flare/flare_gl.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"

namespace {

constexpr uint32_t kNow = 4000;

// The table's alphas in drawing order: three sprites at the light, then the chain.
const float kTableAlphas[] = {1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                              0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

class SoftFlare : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    UseFlareTestState(m_Camera);
    m_Camera.m_Heading = 10.0f;  // the light left of the centre, the chain across the view
    ScriptedPlatform().milliseconds = [this] { return m_Now; };
    g_SoftOcclusion = true;
    FlareFrame(m_Camera);  // this frame's planes gate the next one
  }

  void TearDown() override { ScriptedPlatform() = PlatformScript{}; }

  // A fade already at `intensity` whose clock stands still: the next frame
  // (0 ms later) keeps it, whatever it measures.
  static void HoldIntensity(float intensity) {
    g_FlareFade = FlareFade{true, 1.0f, intensity, kNow};
  }

  std::vector<ScreenSprite> CaptureFrame(OccluderDrawing scene = NoOccluders) {
    return CaptureFlareFrame(m_Camera, scene);
  }

  TestGlWindow m_Window;
  Camera m_Camera;
  uint32_t m_Now = kNow;  // the millisecond clock the flare reads
};

TEST_F(SoftFlare, EverySpritesAlphaIsScaledByTheIntensity) {
  for (float intensity : {1.0f, 0.6f, 0.25f, kFaintestIntensity}) {
    SCOPED_TRACE(intensity);
    HoldIntensity(intensity);
    const auto sprites = CaptureFrame();
    ASSERT_EQ(sprites.size(), std::size(kTableAlphas));
    for (size_t i = 0; i < sprites.size(); ++i) {
      EXPECT_FLOAT_EQ(sprites[i].alpha, kTableAlphas[i] * intensity) << "sprite " << i;
    }
  }
}

TEST_F(SoftFlare, DimmerFlareAddsProportionallyLessLight) {
  HoldIntensity(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  FlareFrame(m_Camera);
  const WindowPosition light = Project(m_Camera.m_LightSourcePos);
  const int x = static_cast<int>(light.x) - 120, y = static_cast<int>(light.y);  // off the chain
  const Rgb full = ReadPixel(x, y);
  HoldIntensity(0.5f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  FlareFrame(m_Camera);
  const Rgb half = ReadPixel(x, y);
  ASSERT_GT(full.r, 40);
  ASSERT_LT(full.r, 250);  // not saturated, so the halving shows
  EXPECT_NEAR(half.r, full.r / 2.0, 3);
  EXPECT_NEAR(half.b, full.b / 2.0, 3);
}

TEST_F(SoftFlare, BelowOneStepOfColourNothingIsDrawnAndTheStateIsRestored) {
  HoldIntensity(kFaintestIntensity * 0.99f);
  EXPECT_TRUE(CaptureFrame().empty());

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFlareScene(m_Camera, NoOccluders);
  m_Camera.ApplyView();
  m_Camera.ptElement = P(1, 2, 3);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  m_Camera.RenderLensFlare();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(m_Camera.ptElement.x, 1.0f);  // the chain was not walked
  const Rgb anywhere = ReadPixel(400, 300);
  EXPECT_EQ(anywhere.r + anywhere.g + anywhere.b, 0);
}

// A wall over the light: the fraction is 0 and the intensity falls towards it
// with the clock, drawing a fainter flare until it is gone.
TEST_F(SoftFlare, CoveredLightFadesOutWithTheClock) {
  HoldIntensity(1.0f);
  m_Now += 100;
  auto sprites = CaptureFrame(DrawWallAhead);
  EXPECT_EQ(g_FlareFade.fraction, 0.0f);
  ASSERT_EQ(sprites.size(), std::size(kTableAlphas));
  EXPECT_NEAR(sprites[0].alpha, 0.368f, 1e-3);  // 1/e of the way left after 100 ms
  m_Now += 500;
  sprites = CaptureFrame(DrawWallAhead);
  EXPECT_TRUE(sprites.empty());  // e^-6 is below 1/255
}

// The light behind the camera: no GL call, the intensity decays from where it
// was, and back in view it rises from there instead of starting anew.
TEST_F(SoftFlare, LightOutOfViewDecaysAndComesBackFromThere) {
  HoldIntensity(0.8f);
  m_Camera.m_Heading = 180.0f;
  FlareFrame(m_Camera);  // still gated by the old planes; 0 ms keeps 0.8
  ASSERT_FLOAT_EQ(g_FlareFade.intensity, 0.8f);

  m_Now += 100;
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  EXPECT_TRUE(CaptureFrame().empty());
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "no GL state is touched outside the frustum";
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  const float decayed = 0.8f * std::exp(-1.0f);
  EXPECT_NEAR(g_FlareFade.intensity, decayed, 1e-4);
  EXPECT_EQ(g_FlareFade.fraction, 0.0f);
  EXPECT_TRUE(g_FlareFade.measured);

  m_Camera.m_Heading = 10.0f;
  FlareFrame(m_Camera);  // the planes still look away; 0 ms changes nothing
  m_Now += 100;
  const auto sprites = CaptureFrame();
  EXPECT_EQ(g_FlareFade.fraction, 1.0f);
  const float risen = 1.0f - (1.0f - decayed) * std::exp(-1.0f);
  EXPECT_NEAR(g_FlareFade.intensity, risen, 1e-4);
  ASSERT_EQ(sprites.size(), std::size(kTableAlphas));
  EXPECT_NEAR(sprites[0].alpha, risen, 1e-4);
}

}  // namespace
