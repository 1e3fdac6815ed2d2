// The bounded step shared by pitch, heading and speed, the single wrap of the
// angles and the upside-down rule of the heading.
#include <gtest/gtest.h>

#include "camera/camera.h"

namespace {

// One steering operation with the limit it is bounded by.
struct Steering {
  const char* name;
  // Member pointers let one table of cases drive three different methods, each with the value it
  // changes and the limit it reads.
  void (Camera::*change)(float);
  float Camera::*value;
  float Camera::*limit;
};

const Steering kPitch{"Pitch", &Camera::ChangePitch, &Camera::m_Pitch, &Camera::m_MaxPitchStep};
const Steering kHeading{"Heading", &Camera::ChangeHeading, &Camera::m_Heading,
                        &Camera::m_MaxHeadingStep};
const Steering kSpeed{"Speed", &Camera::ChangeForwardSpeed, &Camera::m_ForwardSpeed,
                      &Camera::m_MaxForwardSpeed};

// `start` and `expected` are the steered member before and after the call; `request` is the
// argument, which may exceed the limit.
struct StepCase {
  const char* name;
  float limit;
  float start;
  float request;
  float expected;
};

// Each case gets a new camera. For heading cases this also keeps the pitch at 0, so the
// upside-down rule cannot reverse the request.
float Apply(const Steering& steering, const StepCase& c) {
  Camera camera;
  // The limit must be set before the change: a constructed camera has limit 0, which reduces every
  // request to nothing.
  camera.*steering.limit = c.limit;
  camera.*steering.value = c.start;
  (camera.*steering.change)(c.request);
  return camera.*steering.value;
}

// The same bounded step for all three operations, away from the wrap.
const StepCase kBoundedSteps[] = {
    {"ConstructedLimitChangesNothing", 0.0f, 0.0f, 0.2f, 0.0f},
    {"WithinLimit", 1.0f, 0.0f, 0.2f, 0.2f},
    {"AboveLimit", 1.0f, 0.0f, 5.0f, 1.0f},
    {"BelowMinusLimit", 1.0f, 0.0f, -5.0f, -1.0f},
    {"ExactlyLimit", 1.0f, 0.0f, 1.0f, 1.0f},
    {"ExactlyMinusLimit", 1.0f, 0.0f, -1.0f, -1.0f},
    {"SmallLimitWithin", 0.05f, 0.0f, 0.01f, 0.01f},
    {"SmallLimitAbove", 0.05f, 0.0f, 1.0f, 0.05f},
    {"SmallLimitBelow", 0.05f, 0.0f, -1.0f, -0.05f},
    {"NegativeLimitKeepsItsSignUp", -1.0f, 0.0f, 5.0f, -1.0f},
    {"NegativeLimitKeepsItsSignDown", -1.0f, 0.0f, -5.0f, 1.0f},
    {"NegativeLimitPassesSmallRequests", -1.0f, 0.0f, 0.5f, 0.5f},
    {"AddsToTheCurrentValue", 1.0f, 10.0f, -0.2f, 9.8f},
};

// Pitch and heading (upright) wrap once per change; exactly +-360 stays.
const StepCase kWraps[] = {
    {"AbovePlus360", 20.0f, 350.0f, 15.0f, 5.0f},
    {"BelowMinus360", 20.0f, -350.0f, -15.0f, -5.0f},
    {"ExactlyPlus360Stays", 20.0f, 350.0f, 10.0f, 360.0f},
    {"ExactlyMinus360Stays", 20.0f, -350.0f, -10.0f, -360.0f},
    {"OnlyOneWrap", 1000.0f, 0.0f, 800.0f, 440.0f},
};

// Each parameter pairs an operation with a case, so a failure names both.
class BoundedStep : public testing::TestWithParam<std::tuple<Steering, StepCase>> {};

TEST_P(BoundedStep, AppliesTheBoundedRequest) {
  const auto& [steering, c] = GetParam();
  EXPECT_FLOAT_EQ(Apply(steering, c), c.expected);
}

// Gives names such as Pitch_WithinLimit. GoogleTest needs them unique within a suite and made of
// letters, digits and underscores, which binds the name fields of both tables.
std::string StepName(const testing::TestParamInfo<std::tuple<Steering, StepCase>>& param) {
  return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
}

// Three operations times 13 cases give 39 tests. The values stay well inside +-360, so pitch and
// heading can share their expectations with speed, which does not wrap.
INSTANTIATE_TEST_SUITE_P(Camera, BoundedStep,
                         testing::Combine(testing::Values(kPitch, kHeading, kSpeed),
                                          testing::ValuesIn(kBoundedSteps)),
                         StepName);

// Kept apart from BoundedStep because these expectations hold for the two angles and not for
// speed.
class Wrap : public testing::TestWithParam<std::tuple<Steering, StepCase>> {};

TEST_P(Wrap, WrapsOnce) {
  const auto& [steering, c] = GetParam();
  EXPECT_FLOAT_EQ(Apply(steering, c), c.expected);
}

// 350 + 15 = 365 becomes 5, and 0 + 800 becomes 440: 360 is taken off once, so a large enough step
// leaves the angle out of range.
INSTANTIATE_TEST_SUITE_P(Camera, Wrap,
                         testing::Combine(testing::Values(kPitch, kHeading),
                                          testing::ValuesIn(kWraps)),
                         StepName);

TEST(Camera, SpeedHasNoWrap) {
  Camera camera;
  // Wide enough to let the whole request of 15 through, so the result shows the missing wrap and
  // not a clipped step.
  camera.m_MaxForwardSpeed = 1000.0f;
  camera.m_ForwardSpeed = 350.0f;
  camera.ChangeForwardSpeed(15.0f);
  EXPECT_FLOAT_EQ(camera.m_ForwardSpeed, 365.0f);
}

struct UpsideDownCase {
  float pitch;
  float headingChange;  // after ChangeHeading(+0.2) from heading 0
};

class UpsideDown : public testing::TestWithParam<UpsideDownCase> {};

TEST_P(UpsideDown, TurnsTheOtherWayBetween90And270) {
  Camera camera;
  // Without this the constructed limit of 0 would hold the heading at 0 in every case, whichever
  // way it should turn.
  camera.m_MaxHeadingStep = 1.0f;
  camera.m_Pitch = GetParam().pitch;
  camera.ChangeHeading(0.2f);
  EXPECT_FLOAT_EQ(camera.m_Heading, GetParam().headingChange);
  // Turning reads the pitch to choose the direction but must leave it as it was.
  EXPECT_EQ(camera.m_Pitch, GetParam().pitch);
}

// The rule goes by the size of the pitch with both ends excluded: 90 and 270 still turn the normal
// way, 90.5 and 269.5 the other way, and negative pitches mirror this.
INSTANTIATE_TEST_SUITE_P(Camera, UpsideDown,
                         testing::Values(UpsideDownCase{0.0f, 0.2f}, UpsideDownCase{90.0f, 0.2f},
                                         UpsideDownCase{90.5f, -0.2f},
                                         UpsideDownCase{180.0f, -0.2f},
                                         UpsideDownCase{269.5f, -0.2f},
                                         UpsideDownCase{270.0f, 0.2f},
                                         UpsideDownCase{-90.0f, 0.2f},
                                         UpsideDownCase{-100.0f, -0.2f},
                                         UpsideDownCase{-269.5f, -0.2f},
                                         UpsideDownCase{-270.0f, 0.2f},
                                         UpsideDownCase{-300.0f, 0.2f},
                                         UpsideDownCase{360.0f, 0.2f}));

}  // namespace
