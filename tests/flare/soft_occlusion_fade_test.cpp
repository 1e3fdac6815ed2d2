// Soft occlusion's fade from tables of clock readings: the intensity follows
// the visible fraction with a time constant of 100 ms, whatever the frame
// rate, across the clock's wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "flare/soft_occlusion.h"

namespace {

// Measured frames of one fraction at these clock readings, after a first
// frame that measured `start` at the first reading.
FlareFade Fade(float start, float fraction, const std::vector<uint32_t>& clock) {
  FlareFade fade = MeasuredFade(FlareFade{}, start, clock.front());
  for (size_t i = 1; i < clock.size(); ++i) {
    fade = MeasuredFade(fade, fraction, clock[i]);
  }
  return fade;
}

// `frames` readings spread evenly over `spanMs` from `first`, both ends included.
std::vector<uint32_t> Frames(uint32_t first, uint32_t spanMs, int frames) {
  std::vector<uint32_t> clock;
  for (int i = 0; i <= frames; ++i) {
    clock.push_back(first + static_cast<uint32_t>(static_cast<uint64_t>(spanMs) * i / frames));
  }
  return clock;
}

const double kOneTimeConstant = 1.0 - std::exp(-1.0);  // share of the way gone after 100 ms

struct FadeCase {
  const char* name;
  float start, fraction;
  std::vector<uint32_t> clock;
  double intensity;
};

class FadeTable : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeTable, IntensityAfterTheFrames) {
  const FadeCase& c = GetParam();
  const FlareFade fade = Fade(c.start, c.fraction, c.clock);
  EXPECT_NEAR(fade.intensity, c.intensity, 1e-5);
  EXPECT_EQ(fade.fraction, c.clock.size() > 1 ? c.fraction : c.start);
  EXPECT_EQ(fade.lastTime, c.clock.back());
}

constexpr uint32_t kWrap = 0xFFFFFFC0u;  // 64 ms before the clock wraps to 0

INSTANTIATE_TEST_SUITE_P(
    SoftOcclusion, FadeTable,
    testing::Values(
        FadeCase{"FirstFrameStartsAtItsFraction", 0.25f, 1.0f, {5000}, 0.25},
        FadeCase{"OneTimeConstantFromZeroTowardsOne", 0.0f, 1.0f, {0, 100}, kOneTimeConstant},
        FadeCase{"OneTimeConstantInSixFrames", 0.0f, 1.0f, Frames(1000, 100, 6),
                 kOneTimeConstant},
        FadeCase{"OneTimeConstantInTwoHundredFrames", 0.0f, 1.0f, Frames(1000, 100, 200),
                 kOneTimeConstant},
        FadeCase{"DownwardsTheSameWay", 1.0f, 0.0f, Frames(1000, 100, 6), 1.0 - kOneTimeConstant},
        FadeCase{"AcrossTheClocksWrap", 0.0f, 1.0f, Frames(kWrap, 100, 7), kOneTimeConstant},
        FadeCase{"ZeroMillisecondsChangeNothing", 0.4f, 1.0f, {700, 700, 700, 700}, 0.4},
        FadeCase{"HalfAFractionHalfTheWay", 0.0f, 0.5f, {0, 100}, 0.5 * kOneTimeConstant},
        FadeCase{"LongAfterwardsAtTheFraction", 0.0f, 0.5f, {0, 2000}, 0.5}),
    [](const testing::TestParamInfo<FadeCase>& param) { return param.param.name; });

TEST(SoftOcclusionFade, SixFramesAndTwoHundredEndAlike) {
  const FlareFade six = Fade(0.0f, 1.0f, Frames(3000, 100, 6));
  const FlareFade many = Fade(0.0f, 1.0f, Frames(3000, 100, 200));
  EXPECT_NEAR(six.intensity, many.intensity, 1e-5);
}

TEST(SoftOcclusionFade, LeavingTheFrustumDecaysFromWhereItWas) {
  FlareFade fade = MeasuredFade(FlareFade{}, 0.8f, 1000);
  fade = UnseenFade(fade, 1100);
  EXPECT_NEAR(fade.intensity, 0.8 * std::exp(-1.0), 1e-5);
  EXPECT_EQ(fade.fraction, 0.0f);
  // Back in view, it rises from there instead of starting over.
  fade = MeasuredFade(fade, 1.0f, 1100);
  EXPECT_NEAR(fade.intensity, 0.8 * std::exp(-1.0), 1e-5);
}

TEST(SoftOcclusionFade, UnseenBeforeAnyMeasurementLeavesTheFirstFrameToStart) {
  FlareFade fade = UnseenFade(FlareFade{}, 1000);
  EXPECT_FALSE(fade.measured);
  fade = MeasuredFade(fade, 0.75f, 5000);
  EXPECT_EQ(fade.intensity, 0.75f);
}

}  // namespace
