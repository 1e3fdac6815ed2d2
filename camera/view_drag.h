// Turning the view with the pointer: the heading and pitch at which the scene
// point that was under the pointer is under it again after the pointer moved.
// Pure arithmetic, without GL.
#pragma once

// A camera orientation, in degrees, as Camera's m_Heading and m_Pitch: the
// view transform is glRotatef(pitch, x) * glRotatef(heading, y).
struct ViewAngles {
  double heading;
  double pitch;
};

// A point of the view in pixels from its centre, x to the right and y up.
struct ViewOffset {
  double x;
  double y;
};

// The orientation at which the direction seen at `from` under `start` is seen
// at `to`, for a perspective of focal length `focalPixels` (FlareFocalPixels()).
// Exact for any drag: the direction is turned back into the world, and the
// heading and pitch are solved for in closed form. Of the two solutions the one
// whose heading is nearer the start's; each angle moves from the start's by
// less than a half-turn. Where no heading can bring the direction to `to` (it
// lies too near the vertical), the nearest one.
ViewAngles DragView(const ViewAngles& start, const ViewOffset& from, const ViewOffset& to,
                    double focalPixels);
