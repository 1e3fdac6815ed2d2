// A fitted lens's ghosts (flare/lens_chain.h, LensGhostFits) each frame as
// meshes on the screen, and as sprites where a flare file needs them.
#pragma once

#include "flare/flare_chain.h"
#include "flare/ghost_mesh_draw.h"
#include "geometry/point3.h"

class Camera;

// The flare scene's focal length in pixels: 300 / tan 22.5 degrees, its
// gluPerspective(45, 4/3) on the 800 x 600 viewport.
constexpr double kDemoFocalPx = 724.2640687119285;

// What the ghosts draw: the aperture's image, turned half a turn where the
// ghost's magnification is negative.
constexpr FlareTexture kGhostTexture = FlareTexture::Aperture;

// One colour of a ghost, as a flare file's sprite shows it.
struct GhostSpriteShape {
  int channel;       // 0 red, 1 green, 2 blue
  double position;   // 1 - m, m the ghost's height over the light's
  double intensity;  // its alpha before the clip at 1
  double radius;     // mm on the sensor: the disc of the ghost's lit area
  double efl;        // mm, the lens's in this channel
  bool rotated;      // the aperture's image turned half a turn
};

// `shape` as a sprite for a light `lightDistance` world units away: its
// half-width radius * lightDistance / efl times LensGhostDiscToQuad() (the
// radius at least the light's own image), kept within a flare file's ranges
// so that a printed chain reads back. False when it would add less than one
// 8-bit level or lies outside those ranges.
bool MakeGhostSprite(const GhostSpriteShape& shape, float lightDistance, FlareElement* element);

// The light at `light` (world units) as the GL matrices in force and the
// viewport show it: *tanTheta its angle off the line of sight, and the screen
// its ghosts map to (the viewport's centre, pixels per mm f_px / `eflGreen`
// with f_px the projection's vertical focal length in pixels, the light's
// direction from the centre; straight up for a light on the axis). False for
// a light behind the eye.
bool MeasureGhostView(const Point3& light, double eflGreen, double* tanTheta,
                      GhostScreen* screen);

// Draws every ghost and channel of the lens in use that can add one 8-bit
// level, as its mesh mapped onto the screen: the angle of the camera's light,
// its direction on screen and the projection's focal length in pixels are read
// from the GL matrices in force (the view's model-view and the flare scene's
// projection) and the viewport. `intensity` is the flare's (drawn or not, soft
// occlusion's share). Expects the flare's additive sprite state; binds the
// aperture texture. Records and returns the ghosts drawn, a ghost counted when
// any channel or part of it shows. Nothing without fits. The meshes are built
// again only when the fitting, the light's angle or direction, the view's
// centre or scale, the stop or the brightness (gain times intensity) changes;
// otherwise the last frame's arrays are drawn again. Allocates only in the
// first frame after a lens is fitted: room for its every mesh at once.
int DrawLensGhostMeshes(const Camera& camera, float intensity);

// The flare file's approximation of each ghost and channel of the lens in
// use, for a light at tan theta `tanTheta` and `lightDistance` world units,
// appended to `chain`: at position 1 - centre_y / Y_light, half-width the
// radius of the disc of the area its rays cover (each point once, however a
// fold overlaps it; at least the light's own image) in the aperture
// texture's measure, alpha its mean irradiance over that area times the gain. Those under one 8-bit level or outside a flare file's ranges are
// left out. Returns the ghosts with a sprite. Needs fits.
int AppendGhostMeshSprites(double tanTheta, float lightDistance, FlareChain* chain);
