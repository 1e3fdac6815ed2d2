/*
 * Keeps a table row and a GL name for each flare texture, and computes the pictures that do not
 * come from art files. SetFlareAperture stores the iris and lens values in globals; the generators
 * read them there and fill static buffers, which UploadPicture sends to GL. A generated texture
 * gets its name at its first draw, through MakeFlareTextureWhenMissing, so a name of 0 tells
 * SetFlareAperture that there is nothing to remake yet.
 */
#include "flare/flare_textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "optics/starburst.h"
#include "platform/platform.h"

ApertureShape g_FlareAperture = kDefaultAperture;
constexpr double kDefaultOpening = 1.0;
constexpr double kDefaultFNumber = 8.0;
constexpr double kDefaultFocalLengthMm = 50.0;
double g_FlareApertureOpening = kDefaultOpening;
double g_FlareFNumber = kDefaultFNumber;
double g_FlareFocalLengthMm = kDefaultFocalLengthMm;
GLTextureName g_FlareTextureNames[kFlareTextureCount] = {};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kApertureSide = kApertureTextureSide;
constexpr double kApertureRadius = kApertureSide / 2.0 * kApertureCornerShare;
// 64 * 62/64 is 62, which is 64 - 2. Both sides are exact in binary, so comparing doubles with ==
// is sound here.
static_assert(kApertureRadius == kApertureSide / 2.0 - 2.0, "a rim of two texels");

// The generators return pointers into these buffers, so a picture holds only until its generator
// runs again; the upload follows at once.
float g_ApertureCoverage[kApertureSide * kApertureSide];
uint8_t g_ApertureRgb[kApertureSide * kApertureSide * 3];
uint8_t g_StarburstRgb[kStarburstSide * kStarburstSide * 3];

IrisOpening UnitOpening(const ApertureShape& shape, double opening) {
  // A NaN or infinite opening counts as wide open, and other values are held to 0 to 1. The
  // opening is a ratio of diameters, so its square is a share of area: 0.5 passes 0.25.
  const double open = std::isfinite(opening) ? std::clamp(opening, 0.0, 1.0) : 1.0;
  return OpenIris(shape, 1.0, open * open);
}

// White where the iris is open, grey on its anti-aliased edge; its furthest
// reach kApertureRadius texels.
const uint8_t* MakeApertureImage(int* side) {
  RasteriseOpening(UnitOpening(g_FlareAperture, g_FlareApertureOpening), kApertureRadius,
                   kApertureSide, g_ApertureCoverage);
  for (int i = 0; i < kApertureSide * kApertureSide; ++i) {
    // Rounds to the nearest level instead of cutting down: coverage 0.5 gives 127.5, stored as
    // 128.
    const auto level = static_cast<uint8_t>(std::lround(255.0f * g_ApertureCoverage[i]));
    std::memset(&g_ApertureRgb[i * 3], level, 3);
  }
  *side = kApertureSide;
  return g_ApertureRgb;
}

}  // namespace

void ResetFlareTexturesState() {
  g_FlareAperture = kDefaultAperture;
  g_FlareApertureOpening = kDefaultOpening;
  g_FlareFNumber = kDefaultFNumber;
  g_FlareFocalLengthMm = kDefaultFocalLengthMm;
  std::fill(std::begin(g_ApertureCoverage), std::end(g_ApertureCoverage), 0.0f);
  std::fill(std::begin(g_ApertureRgb), std::end(g_ApertureRgb), uint8_t{0});
  std::fill(std::begin(g_StarburstRgb), std::end(g_StarburstRgb), uint8_t{0});
  // Only the names are dropped. Textures still alive in a context have to go through
  // DeleteFlareTextures first, or nothing here can free them afterwards.
  std::fill(std::begin(g_FlareTextureNames), std::end(g_FlareTextureNames), GLTextureName{0});
}

namespace {

// Stays black should the transform not be set up.
const uint8_t* MakeStarburstImage(int* side) {
  ComputeStarburst({g_FlareAperture, g_FlareApertureOpening, g_FlareFNumber, g_FlareFocalLengthMm},
                   g_StarburstRgb);
  *side = kStarburstSide;
  return g_StarburstRgb;
}

using T = FlareTexture;

}  // namespace

// Rows must stand in the enum's order, because FlareTextureKindOf and FlareTextureGlName use the
// enum value as an index. A row has either an art path with its failure message or a generator.
const FlareTextureKind kFlareTextures[kFlareTextureCount] = {
    {T::HardGlow, "hardglow", "Art/HardGlow2.bmp", "Failed to load Hard Glow texture.", nullptr},
    {T::BigGlow, "bigglow", "Art/BigGlow3.bmp", "Failed to load Big Glow texture.", nullptr},
    {T::Halo, "halo", "Art/Halo3.bmp", "Failed to load Halo texture.", nullptr},
    {T::Streaks, "streaks", "Art/Streaks4.bmp", "Failed to load Streaks texture.", nullptr},
    {T::Aperture, "aperture", nullptr, nullptr, MakeApertureImage},
    {T::Starburst, "starburst", nullptr, nullptr, MakeStarburstImage},
};

const FlareTextureKind& FlareTextureKindOf(FlareTexture texture) {
  return kFlareTextures[static_cast<int>(texture)];
}

const char* FlareTextureName(FlareTexture texture) { return FlareTextureKindOf(texture).name; }

// The match is exact, case included; for an unknown name *texture is left as it was.
bool FlareTextureFromName(const char* name, FlareTexture* texture) {
  for (const FlareTextureKind& kind : kFlareTextures) {
    if (std::strcmp(name, kind.name) == 0) {
      *texture = kind.texture;
      return true;
    }
  }
  return false;
}

const char* FlareTextureNameList() {
  static char list[128] = "";
  // Built at the first call and kept. The names take 43 characters and the separators 12, so 55
  // and the terminator fit the 128.
  if (list[0] == '\0') {
    for (int i = 0; i < kFlareTextureCount; ++i) {
      const char* separator = i == 0 ? "" : i + 1 < kFlareTextureCount ? ", " : " or ";
      std::strcat(std::strcat(list, separator), kFlareTextures[i].name);
    }
  }
  return list;
}

GLTextureName& FlareTextureGlName(FlareTexture texture) {
  return g_FlareTextureNames[static_cast<int>(texture)];
}

void DeleteFlareTextures() {
  if (PlatformHasCurrentContext()) {
    for (GLTextureName name : g_FlareTextureNames) {
      if (name != 0) {
        glDeleteTextures(1, &name);
      }
    }
  }
  // Zeroed even without a context, so that a later draw makes the generated textures anew instead
  // of binding dead names.
  std::fill(std::begin(g_FlareTextureNames), std::end(g_FlareTextureNames), GLTextureName{0});
}

namespace {

// The row's picture into the texture `name`, as the art is loaded: RGB,
// linear filters, no mipmaps. Leaves that texture bound.
void UploadPicture(const FlareTextureKind& kind, GLTextureName name) {
  int side = 0;
  const uint8_t* rgb = kind.generate(&side);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // rows of 3 * side bytes, side a multiple of 4
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (kind.texture == FlareTexture::Aperture) {
    // A ghost's mesh reaches past the opening: there the iris is closed, not repeated.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  }
  // Redefines the image of an existing name in place, so a remade picture needs no new name and
  // whoever holds the old one sees the change.
  glTexImage2D(GL_TEXTURE_2D, 0, 3, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

bool SameShape(const ApertureShape& a, const ApertureShape& b) {
  return a.blades == b.blades && a.roundness == b.roundness && a.rotation == b.rotation;
}

}  // namespace

// Does not call glDeleteTextures: in a new context the same numbers could belong to other
// textures.
void ForgetGeneratedFlareTextures() {
  for (const FlareTextureKind& kind : kFlareTextures) {
    if (kind.generate != nullptr) {
      FlareTextureGlName(kind.texture) = 0;
    }
  }
}

void MakeFlareTextureWhenMissing(FlareTexture texture) {
  const FlareTextureKind& kind = FlareTextureKindOf(texture);
  // A reference into the table, so glGenTextures below writes the new name straight into its row
  // and the next call returns early.
  GLTextureName& name = FlareTextureGlName(texture);
  if (kind.generate == nullptr || name != 0) {
    return;
  }
  glGenTextures(1, &name);
  UploadPicture(kind, name);
}

double ApertureDiscToQuad(const ApertureShape& shape, double opening) {
  const IrisOpening iris = UnitOpening(shape, opening);
  // Radius of the disc of equal area, as a share of the opening's furthest reach; the opening's
  // own size cancels out. For a round opening the share is 1, so the result is 64/62, about 1.03;
  // a polygon fills less of its reach and gives more.
  const double discRadius = std::sqrt(OpeningArea(iris) / kPi) / OpeningExtent(iris);
  return 1.0 / (kApertureCornerShare * discRadius);
}

void SetFlareAperture(const ApertureShape& shape, double opening, double fNumber,
                      double focalLengthMm) {
  // Compared before the globals are overwritten below, otherwise no change would ever be seen.
  const bool reshaped = !SameShape(shape, g_FlareAperture) || opening != g_FlareApertureOpening;
  // Stored before any upload, since the generators take their inputs from these globals and not
  // from arguments.
  g_FlareAperture = shape;
  g_FlareApertureOpening = opening;
  g_FlareFNumber = fNumber;
  g_FlareFocalLengthMm = focalLengthMm;
  if (!PlatformHasCurrentContext()) {
    return;  // names of no context, or of one gone: the pictures wait for their first draw
  }
  const GLTextureName aperture = FlareTextureGlName(FlareTexture::Aperture);
  const GLTextureName star = FlareTextureGlName(FlareTexture::Starburst);
  if (reshaped && aperture != 0) {
    UploadPicture(FlareTextureKindOf(FlareTexture::Aperture), aperture);
  }
  // Not tied to `reshaped`: the star also depends on the f-number and focal length, which can
  // change while the iris stays the same.
  if (star != 0) {
    UploadPicture(FlareTextureKindOf(FlareTexture::Starburst), star);
  }
}
