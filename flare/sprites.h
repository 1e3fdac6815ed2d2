// The flare's one drawing call for a sprite: a camera-facing, textured square
// of any of the table's textures (flare/flare_textures.h).
#pragma once

#include "flare/flare_textures.h"
#include "geometry/point3.h"

class Camera;

// Draws `texture`'s picture on a square of half-width `scale` (world units)
// centred on `p`, parallel to the camera's image plane (its heading and pitch
// undone at p), in the colour given; alpha also dims, as the sprites add
// light. Its texture coordinates run the other way on both axes when
// `halfTurn` (the picture turned half a turn about its centre, as a ghost of
// negative magnification shows the aperture). A generated texture is made at
// its first draw in the context. Leaves the texture bound, the colour set and
// the model-view matrix as it was.
void DrawFlareSprite(const Camera& camera, FlareTexture texture, float red, float green,
                     float blue, float alpha, Point3 p, float scale, bool halfTurn = false);
