// The exposure's gains, against the camera's arithmetic: AUTO gives the
// ghosts (N / N_full)^2 more gain, FIXED dims the star by (N_full / N)^2, an
// EV is a factor of 2; and the lens's chain carries them.
#include <gtest/gtest.h>

#include <string>

#include "flare/flare_chain.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "optics/lens_file.h"

namespace {

struct GainCase {
  ExposureMode mode;
  double lensGain;
  int steps;
  double fnumber, fullAperture;
  double ghostGain, starGain;
};

// Four stops down from f/2 is f/8: 16 times the gain in AUTO.
const GainCase kGainCases[] = {
    {ExposureMode::Auto, 3.0, 0, 2.0, 2.0, 3.0, 1.0},
    {ExposureMode::Auto, 3.0, 0, 8.0, 2.0, 48.0, 1.0},
    {ExposureMode::Auto, 1.0, 2, 2.8, 1.4, 16.0, 1.0},
    {ExposureMode::Auto, 1.0, -1, 22.0, 2.03, 0.5 * (22.0 / 2.03) * (22.0 / 2.03), 1.0},
    {ExposureMode::Fixed, 3.0, 0, 8.0, 2.0, 3.0, 1.0 / 16.0},
    {ExposureMode::Fixed, 3.0, -2, 2.0, 2.0, 0.75, 1.0},
    {ExposureMode::Fixed, 0.5, 3, 16.0, 4.0, 4.0, 1.0 / 16.0},
};

TEST(LensExposure, GainsFollowTheStopInAutoAndTheStarInFixed) {
  for (const GainCase& c : kGainCases) {
    SCOPED_TRACE(std::to_string(c.fnumber) + (c.mode == ExposureMode::Auto ? " AUTO" : " FIXED"));
    EXPECT_DOUBLE_EQ(GhostGain(c.mode, c.lensGain, c.steps, c.fnumber, c.fullAperture),
                     c.ghostGain);
    EXPECT_DOUBLE_EQ(StarGain(c.mode, c.fnumber, c.fullAperture), c.starGain);
  }
}

TEST(LensExposure, StepsStopAtTheirLimits) {
  for (int i = 0; i < 3 * kMaxExposureSteps; ++i) {
    BrightenExposure();
  }
  EXPECT_EQ(g_ExposureSteps, kMaxExposureSteps);
  for (int i = 0; i < 3 * kMaxExposureSteps; ++i) {
    DarkenExposure();
  }
  EXPECT_EQ(g_ExposureSteps, -kMaxExposureSteps);
  ResetLensExposureState();
  EXPECT_EQ(g_ExposureSteps, 0);
  EXPECT_EQ(g_ExposureMode, ExposureMode::Auto);
}

// The chain of a lens in use: at f/8 the star's sprite is dimmed by 1/16 in
// FIXED (the double-Gauss opens at f/2.03), and a ghost's sprite is brighter
// by 2 for one EV up.
TEST(LensExposure, TheLensChainCarriesTheGains) {
  static Lens lens;
  char message[256];
  ASSERT_TRUE(ReadLensFile(GLARESCOPE_SOURCE_DIR "/lenses/double-gauss-50.toml", &lens,
                           message, sizeof message))
      << message;
  ASSERT_TRUE(UseLens(lens));
  for (int i = 0; i < 4; ++i) {
    StopDownLens();  // 2.8, 4, 5.6, 8
  }
  ASSERT_STREQ(LensFNumberLabel(), "8");
  static FlareChain chain;
  FillLensChain(0.1, 50.0f, &chain);
  EXPECT_FLOAT_EQ(chain.elements[1].alpha, 1.0f);
  ToggleExposureMode();
  FillLensChain(0.1, 50.0f, &chain);
  const double opening = LensFullAperture() / 8.0;
  EXPECT_FLOAT_EQ(chain.elements[1].alpha, static_cast<float>(opening * opening));
  // The faintest ghost sprite drawn, one EV up, doubles.
  int faintest = 2;
  for (int i = 2; i < chain.count; ++i) {
    faintest = chain.elements[i].alpha < chain.elements[faintest].alpha ? i : faintest;
  }
  const FlareElement before = chain.elements[faintest];
  BrightenExposure();
  FillLensChain(0.1, 50.0f, &chain);
  bool found = false;
  for (int i = 2; i < chain.count; ++i) {
    const FlareElement& e = chain.elements[i];
    if (e.position == before.position && e.scale == before.scale && e.red == before.red &&
        e.blue == before.blue) {
      EXPECT_FLOAT_EQ(e.alpha, std::min(2.0f * before.alpha, 1.0f));
      found = true;
    }
  }
  EXPECT_TRUE(found);
  ResetLensExposureState();
  StopUsingLens();
}

}  // namespace
