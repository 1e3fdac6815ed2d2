// A fitted lens's ghosts (flare/lens_chain.h, LensGhostFits) each frame as
// meshes on the screen, and as sprites where a flare file needs them.
#pragma once

#include "flare/flare_chain.h"

class Camera;

// The flare scene's focal length in pixels: 300 / tan 22.5 degrees, its
// gluPerspective(45, 4/3) on the 800 x 600 viewport.
constexpr double kDemoFocalPx = 724.2640687119285;

// Half an 8-bit level: a ghost whose brightest vertex, times the gain and the
// flare's intensity, stays below it adds nothing to the frame.
constexpr double kFaintestMeshLevel = 0.5 / 255.0;

// Draws every ghost and channel of the lens in use that can add one 8-bit
// level, as its mesh mapped onto the screen: the angle of the camera's light,
// its direction on screen and the projection's focal length in pixels are read
// from the GL matrices in force (the view's model-view and the flare scene's
// projection) and the viewport. `intensity` is the flare's (drawn or not, soft
// occlusion's share). Expects the flare's additive sprite state; binds the
// aperture texture. Records and returns the ghosts drawn, a ghost counted when
// any channel or part of it is. Nothing without fits; no allocation.
int DrawLensGhostMeshes(const Camera& camera, float intensity);

// The flare file's approximation of each ghost and channel of the lens in
// use, for a light at tan theta `tanTheta` and `lightDistance` world units,
// appended to `chain`: at position 1 - centre_y / Y_light, half-width the
// radius of the disc of the area its rays cover (at least the light's own
// image) in the aperture texture's measure, alpha its mean irradiance times
// the gain. Those under one 8-bit level or outside a flare file's ranges are
// left out. Returns the ghosts with a sprite. Needs fits.
int AppendGhostMeshSprites(double tanTheta, float lightDistance, FlareChain* chain);
