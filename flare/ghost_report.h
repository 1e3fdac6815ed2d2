// --print-ghosts: the lens in use's ghosts as TOML, for checking against an
// independent trace. Computed from the same fits and grid the drawing uses
// (optics/ghost_mesh.h, ComputeGhostFigures).
#pragma once

#include <string>

// The report for a light at `angleDegrees` (in the y-z plane, its rays
// entering along (0, sin theta, cos theta)) at f-number `fnumber`, used as
// given but never wider than the lens's full aperture: the lens's name, EFL
// and back focal distance at 587.6 nm, the f-number in use, the angle, where
// the light's own green image lands, then one [[ghost]] per ghost and
// channel: its two reflecting surfaces (the one met first first, counted from
// 0 with the stop), the channel, its flux over the light's through the full
// aperture's entrance pupil, and, where any ray survives, the mean landing
// point, the extent and the peak of a 64 x 64 histogram over the lit bins'
// mean. False, with *report empty, when no lens in use is fitted.
bool FormatGhostReport(double angleDegrees, double fnumber, std::string* report);
