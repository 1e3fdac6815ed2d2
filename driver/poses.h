// The program's named poses: the clock, the maze's seed and the camera's
// heading at which the tests, the bench and the frame tools look at it. The
// clock is frozen at the pose's reading unless the driver moves it; the seed
// is the tick count the maze is started from.
#pragma once

#include <cstdint>

struct Pose {
  const char* name;
  uint32_t clock;   // milliseconds: the tumbling cylinder's turn
  uint32_t seed;    // the tick count the maze is seeded with
  float heading;    // the camera's heading in degrees; all else as at start-up
};

constexpr uint32_t kPoseMazeSeed = 12345;

// The start-up state: the cylinder's axis points at the eye, and the light
// shows through the open tube.
constexpr Pose kStartUpPose = {"start-up", 0, kPoseMazeSeed, 0.0f};
// Both of the cylinder's turns at 90 degrees: it lies along x across the middle
// of the view and hides the light.
constexpr Pose kCylinderAcrossPose = {"cylinder across the light", 4500, kPoseMazeSeed, 0.0f};
// The camera turned a quarter away: the light is outside the frustum.
constexpr Pose kLightOutsidePose = {"light outside", 0, kPoseMazeSeed, 90.0f};
// Maze on (the start-up state): the rim of the tube covers half of the depth
// square around the light, whose centre pixel it leaves clear.
constexpr Pose kSoftHalfCoveredPose = {"soft half covered", 9379, kPoseMazeSeed, 0.0f};
// Maze off: the light seen through the tube, and the tube's rim over half of
// its square (the centre pixel still clear).
constexpr Pose kLightThroughTubePose = {"light through the tube", 9000, kPoseMazeSeed, 0.0f};
constexpr Pose kRimHalfCoveredPose = {"rim half covered, maze off", 9379, kPoseMazeSeed, 0.0f};
