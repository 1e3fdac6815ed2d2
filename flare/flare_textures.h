// The flare's textures, one table row each: the name flare files use, where
// the picture comes from (an art file, or a generator and its inputs) and how
// the camera draws it. The scene's set-up loads the art rows (scene/); the
// generated ones are made and uploaded here.
#pragma once

#include <cstdint>

#include "camera/camera.h"
#include "optics/aperture.h"

// In this order in the table. The art ones come first, in the order they load.
enum class FlareTexture { HardGlow, BigGlow, Halo, Streaks, Aperture, Starburst };

using SpriteOperation = void (Camera::*)(float, float, float, float, Point3, float);

// A generated texture's picture: RGB bytes, *side x *side texels, the row at
// t = 0 first. The buffer is the generator's own and lives on.
using TextureGenerator = const uint8_t* (*)(int* side);

struct FlareTextureKind {
  FlareTexture texture;
  const char* name;                    // in flare files
  const char* artPath;                 // the art file; nullptr for a generated picture
  const char* failure;                 // the message when the art file cannot be loaded
  TextureGenerator generate;           // nullptr for an art file
  GLTextureName Camera::*glName;       // where the camera keeps its texture name
  SpriteOperation draw;                // upright
  SpriteOperation drawTurned;          // turned half a turn about its centre
};

constexpr int kFlareTextureCount = 6;

// The aperture's corner radius over its texture's half-width: a black rim of
// two texels of 128 stays, so that linear filtering at the sprite's edge stays black.
constexpr double kApertureCornerShare = 62.0 / 64.0;
extern const FlareTextureKind kFlareTextures[kFlareTextureCount];

// The table's row of `texture`.
const FlareTextureKind& FlareTextureKindOf(FlareTexture texture);

// The textures' names in flare files ("hardglow", ...), and back; false for
// a name that is none of them.
const char* FlareTextureName(FlareTexture texture);
bool FlareTextureFromName(const char* name, FlareTexture* texture);
// Every name in the table's order, for messages: "hardglow, bigglow, ... or starburst".
const char* FlareTextureNameList();

// The camera's operation that draws `texture`, turned half a turn when
// `turned` (a ghost of negative magnification shows the aperture so).
SpriteOperation FlareDrawOperation(FlareTexture texture, bool turned);

// The generators' inputs: the aperture's shape (six straight blades without a
// lens) and how far it is open (the full-aperture f-number over the one in
// use; 1 wide open).
extern ApertureShape g_FlareAperture;
extern double g_FlareApertureOpening;

// The inputs above at their start (six blades, wide open) and the pictures'
// buffers black; the textures already made stay as they are.
void ResetFlareTexturesState();

// Forgets the camera's names of the generated textures (they belonged to an
// earlier context, or to none): each new context starts without them, and
// nothing is computed until a sprite draws one (MakeFlareTextureWhenMissing).
void ForgetGeneratedFlareTextures(Camera& camera);

// Makes a generated texture at its first draw in a context: when `texture` is
// a generated row and the camera has no name for it yet, generates one, makes
// the picture from the inputs above and uploads it there, as the art is (RGB,
// linear filters; some 5 to 15 ms). Nothing for an art row or a texture
// already made. Needs a current GL context.
void MakeFlareTextureWhenMissing(Camera& camera, FlareTexture texture);

// Takes a new aperture shape and opening and remakes, in the camera's
// existing texture names, the pictures that depend on them: the aperture's
// when its shape changed, the starburst's always. A few milliseconds; nothing
// allocated. Needs the context those names belong to; a picture the camera
// has no name for yet (nothing has drawn it in this context) is left to be
// made from the inputs when it is first drawn.
void SetFlareAperture(Camera& camera, const ApertureShape& shape, double opening);
