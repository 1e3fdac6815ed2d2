// The lens's ghost meshes frame after frame on a real GL: a frame whose light,
// view, stop, brightness and fits are the last frame's draws what that frame
// drew, and a change to any of them shows at once, the stale meshes gone.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "camera/camera.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/lens_meshes.h"
#include "optics/lens_file.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/lens_presets.h"
#include "tests/support/points.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kLightDistance = 100.0f;

// Pixels in which two frames differ.
int Differing(const BackBuffer& a, const BackBuffer& b) {
  int count = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    count += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
  }
  return count;
}

class LensMeshFrames : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    ResetLensExposureState();
    UsePreset("double-gauss-50");
    UseWindowProjection();
    glClearColor(0, 0, 0, 0);
    // The flare's additive sprites' state, which the mesh pass expects.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    Aim(10.0, 0.0);
  }

  void TearDown() override {
    StopUsingLens();
    ResetLensState();
  }

  void UsePreset(const std::string& name) {
    static Lens lens;
    char message[512] = "";
    ASSERT_TRUE(ReadLensFile(LensPresetPath(name).c_str(), &lens, message, sizeof message))
        << message;
    ASSERT_TRUE(UseLens(lens));
    ASSERT_NE(LensGhostFits(), nullptr);
  }

  // The light `degrees` off the line of sight, `turn` degrees anticlockwise
  // from straight up on the screen, kLightDistance ahead of the eye.
  void Aim(double degrees, double turn) {
    const double off = kLightDistance * std::tan(degrees * kPi / 180.0);
    const double azimuth = (90.0 + turn) * kPi / 180.0;
    m_Camera.m_LightSourcePos = P(static_cast<float>(off * std::cos(azimuth)),
                                  static_cast<float>(off * std::sin(azimuth)), -kLightDistance);
  }

  BackBuffer Frame() {
    glClear(GL_COLOR_BUFFER_BIT);
    m_Drawn = DrawLensGhostMeshes(m_Camera, m_Intensity);
    return ReadBackBuffer();
  }

  TestGlWindow m_Window;
  Camera m_Camera;
  float m_Intensity = 1.0f;
  int m_Drawn = 0;
};

// Each change in turn, from the state the one before left: the frame after
// it differs from the frame before it, and the frame after that, with
// nothing changed, is the same to the last pixel with the same ghosts
// counted. The refit puts another lens into the very storage the meshes on
// screen were built from (the lens in use is fitted into the other of two).
TEST_F(LensMeshFrames, AStillFrameDrawsTheLastOnesMeshesAndEveryChangeShowsAtOnce) {
  const struct {
    const char* what;
    std::function<void()> change;
  } kChanges[] = {
      {"the stop", [] { SetLensFNumber(4.0); }},
      {"the light's angle", [this] { Aim(12.0, 0.0); }},
      {"the light's direction", [this] { Aim(12.0, 40.0); }},
      {"the flare's intensity", [this] { m_Intensity = 0.5f; }},
      {"the exposure", [] { BrightenExposure(); }},
      {"the fits, refitted in the same storage",
       [this] {
         UsePreset("cooke-triplet");
         UsePreset("cooke-triplet");
       }},
  };
  BackBuffer before = Frame();
  const int drawnBefore = m_Drawn;
  EXPECT_GT(drawnBefore, 0);
  EXPECT_EQ(Differing(Frame(), before), 0);
  EXPECT_EQ(m_Drawn, drawnBefore);
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.what);
    c.change();
    const BackBuffer after = Frame();
    const int drawn = m_Drawn;
    EXPECT_GT(Differing(after, before), 1000);
    EXPECT_EQ(Differing(Frame(), after), 0);
    EXPECT_EQ(m_Drawn, drawn);
    before = after;
  }
}

}  // namespace
