// The keys held at the end of a frame, tested in their fixed order: later
// keys override earlier ones, turning keys go through the camera's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/lens_watch.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "optics/lens_file.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/lens_presets.h"

namespace {

constexpr float kUntouchedSpeed = 0.5f;

class Keys : public testing::Test {
 protected:
  void SetUp() override {
    g_MazeMode = 0;  // the maze step is not under test here
    g_Camera.m_MaxPitchStep = 1.0f;  // as the scene set-up leaves them
    g_Camera.m_MaxHeadingStep = 1.0f;
    g_Camera.m_ForwardSpeed = kUntouchedSpeed;
  }

  static void Hold(const std::vector<int>& keys) {
    for (int key : keys) {
      g_Keys[key] = true;
    }
  }
};

struct KeyCase {
  const char* name;
  std::vector<int> held;
  float startPitch;
  bool startInfo;
  float pitch, heading, speed;
  bool info;
};

class KeyTable : public Keys, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, OneFrame) {
  const KeyCase& c = GetParam();
  g_Camera.m_Pitch = c.startPitch;
  g_ShowInfo = c.startInfo;
  Hold(c.held);
  ProcessKeys();
  EXPECT_FLOAT_EQ(g_Camera.m_Pitch, c.pitch);
  EXPECT_FLOAT_EQ(g_Camera.m_Heading, c.heading);
  EXPECT_FLOAT_EQ(g_Camera.m_ForwardSpeed, c.speed);
  EXPECT_EQ(g_ShowInfo, c.info);
}

constexpr float S = kUntouchedSpeed;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    testing::Values(
        KeyCase{"NothingHeld", {}, 0, true, 0, 0, S, true},
        KeyCase{"WTiltsUp", {'W'}, 0, false, -0.2f, 0, S, false},
        KeyCase{"STiltsDown", {'S'}, 0, false, 0.2f, 0, S, false},
        KeyCase{"DTurnsRight", {'D'}, 0, false, 0, 0.2f, S, false},
        KeyCase{"ATurnsLeft", {'A'}, 0, false, 0, -0.2f, S, false},
        KeyCase{"DUpsideDownTurnsTheHeadingBack", {'D'}, 180, false, 180, -0.2f, S, false},
        KeyCase{"WAndSCancel", {'W', 'S'}, 0, false, 0, 0, S, false},
        KeyCase{"AAndDCancel", {'A', 'D'}, 0, false, 0, 0, S, false},
        KeyCase{"ZFliesForward", {'Z'}, 0, false, 0, 0, 0.01f, false},
        KeyCase{"CFliesBackward", {'C'}, 0, false, 0, 0, -0.01f, false},
        KeyCase{"XStops", {'X'}, 0, false, 0, 0, 0, false},
        KeyCase{"CWinsOverZ", {'Z', 'C'}, 0, false, 0, 0, -0.01f, false},
        KeyCase{"XWinsOverZ", {'Z', 'X'}, 0, false, 0, 0, 0, false},
        KeyCase{"XWinsOverZAndC", {'Z', 'C', 'X'}, 0, false, 0, 0, 0, false},
        KeyCase{"OneShowsInfo", {'1'}, 0, false, 0, 0, S, true},
        KeyCase{"TwoHidesInfo", {'2'}, 0, true, 0, 0, S, false},
        KeyCase{"TwoWinsOverOne", {'1', '2'}, 0, true, 0, 0, S, false},
        KeyCase{"KeypadOneIsNotOne", {VK_NUMPAD0 + 1}, 0, false, 0, 0, S, false},
        KeyCase{"LowercaseCodeIsNotW", {'w'}, 0, false, 0, 0, S, false},
        KeyCase{"EverythingAtOnce", {'W', 'D', 'Z', 'X', '1'}, 0, false, -0.2f, 0.2f, 0, true}),
    [](const testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

TEST_F(Keys, TurningFollowsTheFramesAndStopsOnRelease) {
  Hold({'W'});
  for (int frame = 0; frame < 100; ++frame) {
    ProcessKeys();
  }
  EXPECT_NEAR(g_Camera.m_Pitch, -20.0f, 1e-3);
  g_Keys['W'] = false;
  ProcessKeys();
  EXPECT_NEAR(g_Camera.m_Pitch, -20.0f, 1e-3);
}

TEST_F(Keys, SpeedAndOverlayStayAfterRelease) {
  Hold({'Z', '1'});
  ProcessKeys();
  std::fill(std::begin(g_Keys), std::end(g_Keys), false);
  ProcessKeys();
  EXPECT_FLOAT_EQ(g_Camera.m_ForwardSpeed, 0.01f);
  EXPECT_TRUE(g_ShowInfo);
}

TEST_F(Keys, TurningIsBoundedByTheCameraLimits) {
  g_Camera.m_MaxPitchStep = 0.0f;  // as before the scene set-up
  g_Camera.m_MaxHeadingStep = 0.1f;
  Hold({'S', 'D'});
  ProcessKeys();
  EXPECT_EQ(g_Camera.m_Pitch, 0.0f);
  EXPECT_FLOAT_EQ(g_Camera.m_Heading, 0.1f);
}

// Key O acts on release, once per press, like key 5; each switch starts the
// fade anew.
TEST_F(Keys, OTogglesSoftOcclusionOnRelease) {
  struct Step {
    bool held;
    bool mode;
  };
  const Step steps[] = {{true, false}, {true, false}, {false, true}, {false, true},
                        {true, true},  {false, false}, {false, false}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    g_FlareFade = FlareFade{true, 0.5f, 0.5f, 1234};
    const bool before = g_SoftOcclusion;
    g_Keys['O'] = steps[i].held;
    ProcessKeys();
    EXPECT_EQ(g_SoftOcclusion, steps[i].mode);
    EXPECT_EQ(g_FlareFade.measured, g_SoftOcclusion == before) << "a switch resets the fade";
  }
}

// P and F12 act once per press, in the frame that first sees them down.
TEST_F(Keys, PPausesAndF12AsksForAScreenshotOncePerPress) {
  ScriptedPlatform().milliseconds = [] { return 7000u; };
  struct Step {
    bool held;
    bool paused;
    bool screenshot;  // asked for in this frame
  };
  const Step steps[] = {{true, true, true},   {true, true, false}, {false, true, false},
                        {true, false, true},  {false, false, false}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    g_Keys['P'] = steps[i].held;
    g_Keys[VK_F12] = steps[i].held;
    g_ScreenshotRequested = false;
    ProcessKeys();
    EXPECT_EQ(g_Paused, steps[i].paused);
    EXPECT_EQ(g_ScreenshotRequested, steps[i].screenshot);
  }
}

// Paused, the turning and overlay keys still act.
TEST_F(Keys, PausedTheTurningAndOverlayKeysStillAct) {
  SetPaused(true, 0);
  Hold({'D', '1'});
  ProcessKeys();
  EXPECT_FLOAT_EQ(g_Camera.m_Heading, 0.2f);
  EXPECT_TRUE(g_ShowInfo);
}

// [ and ] step a lens in use by full stops on release; without a lens, nothing.
TEST_F(Keys, BracketsStepALensOnRelease) {
  static Lens lens;
  char message[256];
  ASSERT_TRUE(ReadLensFile("lenses/double-gauss-50.toml", &lens, message, sizeof message))
      << message;
  ASSERT_TRUE(UseLens(lens));
  struct Step {
    int key;
    bool held;
    const char* label;
  };
  const Step steps[] = {{VK_OEM_4, true, "2.0"},  {VK_OEM_4, false, "2.8"},
                        {VK_OEM_4, true, "2.8"},  {VK_OEM_4, false, "4"},
                        {VK_OEM_6, true, "4"},    {VK_OEM_6, false, "2.8"}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    g_Keys[steps[i].key] = steps[i].held;
    ProcessKeys();
    EXPECT_STREQ(LensFNumberLabel(), steps[i].label);
  }
  StopUsingLens();
  g_Keys[VK_OEM_4] = true;
  ProcessKeys();
  g_Keys[VK_OEM_4] = false;
  ProcessKeys();
  EXPECT_STREQ(LensFNumberLabel(), "2.8");  // no lens: the keys do nothing
  ResetKeyLatches();
}

// L watches the next lens file of the watched one's folder, once a press;
// Shift+L the one before. Without a lens file the presets' folder gives the
// first (and, with Shift, the last).
TEST_F(Keys, LStepsThroughTheLensFilesOfTheFolderOncePerPress) {
  const std::vector<std::string> names = LensPresetNames();
  ASSERT_GE(names.size(), 2u);
  struct Step {
    bool l, shift;
    std::string watched;
  };
  const Step steps[] = {
      {true, false, "lenses/" + names[0] + ".toml"},  // from none: the first preset
      {true, false, "lenses/" + names[0] + ".toml"},  // still held: once a press
      {false, false, "lenses/" + names[0] + ".toml"},
      {true, false, "lenses/" + names[1] + ".toml"},
      {false, false, "lenses/" + names[1] + ".toml"},
      {true, true, "lenses/" + names[0] + ".toml"},
      {false, true, "lenses/" + names[0] + ".toml"},
      {true, true, "lenses/" + names.back() + ".toml"},  // round the first to the last
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    g_Keys['L'] = steps[i].l;
    g_Keys[VK_SHIFT] = steps[i].shift;
    ProcessKeys();
    EXPECT_EQ(WatchedLensFile(), steps[i].watched);
  }
  StopWatchingLensFile();
  ResetKeyLatches();
}

// E switches the exposure's mode, - and = step it by an EV, each on release.
TEST_F(Keys, ExposureKeysActOnRelease) {
  struct Step {
    int key;
    bool held;
    ExposureMode mode;
    int steps;
  };
  const Step steps[] = {{'E', true, ExposureMode::Auto, 0},
                        {'E', false, ExposureMode::Fixed, 0},
                        {VK_OEM_PLUS, true, ExposureMode::Fixed, 0},
                        {VK_OEM_PLUS, false, ExposureMode::Fixed, 1},
                        {VK_OEM_MINUS, true, ExposureMode::Fixed, 1},
                        {VK_OEM_MINUS, false, ExposureMode::Fixed, 0},
                        {VK_OEM_MINUS, true, ExposureMode::Fixed, 0},
                        {VK_OEM_MINUS, false, ExposureMode::Fixed, -1},
                        {'E', true, ExposureMode::Fixed, -1},
                        {'E', false, ExposureMode::Auto, -1}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    g_Keys[steps[i].key] = steps[i].held;
    ProcessKeys();
    EXPECT_EQ(g_ExposureMode, steps[i].mode);
    EXPECT_EQ(g_ExposureSteps, steps[i].steps);
  }
  ResetLensExposureState();
}

TEST_F(Keys, EndsWithTheMazeStep) {
  Hold({'5'});  // the maze step latches the toggle key while it is held
  ProcessKeys();
  EXPECT_NE(g_MazeToggleLatch, 0);
}

}  // namespace
