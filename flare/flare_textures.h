// The flare's textures, one table row each: the name flare files use and
// where the picture comes from (an art file, or a generator and its inputs).
// The table owns the textures' GL names (g_FlareTextureNames): the scene's
// set-up loads the art rows into them (scene/); the generated ones are made
// and uploaded here. Every sprite draws through one call that takes a row
// (flare/sprites.h).
#pragma once

#include <cstdint>

#include "optics/aperture.h"

using GLTextureName = uint32_t;

// In this order in the table. The art ones come first, in the order they load.
enum class FlareTexture { HardGlow, BigGlow, Halo, Streaks, Aperture, Starburst };

// A generated texture's picture: RGB bytes, *side x *side texels, the row at
// t = 0 first. The buffer is the generator's own and lives on.
using TextureGenerator = const uint8_t* (*)(int* side);

struct FlareTextureKind {
  FlareTexture texture;
  const char* name;                    // in flare files
  const char* artPath;                 // the art file; nullptr for a generated picture
  const char* failure;                 // the message when the art file cannot be loaded
  TextureGenerator generate;           // nullptr for an art file
};

constexpr int kFlareTextureCount = 6;

// The aperture texture's side in texels, and its corner radius over its
// half-width: a black rim of two texels stays, so that linear filtering at the
// sprite's edge stays black.
constexpr int kApertureTextureSide = 128;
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

// Each row's texture name in the current context, in the table's order; 0
// while it has none. ResetFlareTexturesState forgets them (without GL).
extern GLTextureName g_FlareTextureNames[kFlareTextureCount];

// The name of `texture`'s row (0 while it has none), to load or bind.
GLTextureName& FlareTextureGlName(FlareTexture texture);

// Deletes every texture the table names, when a GL context is current, and
// forgets the names in any case (at program end the context and its textures
// are already gone).
void DeleteFlareTextures();

// The generators' inputs: the iris's shape (six straight blades without a
// lens), how far it is open (the full-aperture f-number over the one in
// use: 1 wide open, where the opening is the housing's circle), the
// f-number and the focal length, which set the star's scale. Without a lens
// or a flare file's [aperture]: six blades wide open (the housing's circle)
// at f/8 of 50 mm, as flare files take it (flare/flare_file.h).
extern ApertureShape g_FlareAperture;
extern double g_FlareApertureOpening;
extern double g_FlareFNumber;
extern double g_FlareFocalLengthMm;

// The ratio of the aperture texture's half-width to the radius of the disc
// of the same area as the opening it draws (`shape` opened to `opening` of
// the full aperture, drawn with its furthest reach kApertureCornerShare of
// the half-width): a ghost's radius to its sprite's.
double ApertureDiscToQuad(const ApertureShape& shape, double opening);

// The inputs above at their start (six blades wide open, f/8, 50 mm), the pictures'
void ResetFlareTexturesState();

// Forgets the names of the generated textures (they belonged to an earlier
// context, or to none): each new context starts without them, and nothing is
// computed until a sprite draws one (MakeFlareTextureWhenMissing).
void ForgetGeneratedFlareTextures();

// Makes a generated texture at its first draw in a context: when `texture` is
// a generated row without a name yet, generates one, makes the picture from
// the inputs above and uploads it there, as the art is (RGB, linear filters;
// some 5 to 15 ms). Nothing for an art row or a texture already made. Needs a
// current GL context.
void MakeFlareTextureWhenMissing(FlareTexture texture);

// Takes a new iris and stop (a lens's stop, flare/lens_chain.h, calls it)
// and remakes, in the existing texture names, the pictures that depend on
// them: the aperture's when its shape or opening changed, the starburst's
// always. Some 10 ms; nothing allocated. Without a current context, or for a
// picture without a name yet (nothing has drawn it in this context), only
// the inputs are kept: the picture is made from them when it is first drawn.
void SetFlareAperture(const ApertureShape& shape, double opening, double fNumber,
                      double focalLengthMm);
