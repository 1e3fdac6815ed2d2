#include "flare/lens_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "camera/camera.h"
#include "flare/flare_textures.h"
#include "flare/lens_exposure.h"
#include "flare/lens_meshes.h"
#include "flare/lens_refit_job.h"
#include "flare/soft_occlusion.h"
#include "optics/aperture.h"
#include "optics/ghost_fit.h"
#include "optics/ghosts.h"
#include "optics/paraxial.h"
#include "optics/starburst.h"

namespace {


const char* const kMarkedStops[kFullStopCount] = {"1.4", "2",  "2.8", "4", "5.6",
                                                  "8",   "11", "16",  "22"};

// The star's half-width in world units at the light's distance: its image
// spans kStarburstHalfWidthPixels either side of the light on the flare view,
// so that its spikes reach as far as the pattern says.
constexpr float kStarSpriteScale = static_cast<float>(
    kStarburstHalfWidthPixels / kStarburstFocalPixels * kLensLightDistance);

// The sprites at the light: the built-in chain's glow, and the diffraction
// star of the lens's aperture in place of the drawn streaks.
const FlareElement kLightSprites[kLensChainLeadElements] = {
    {FlareTexture::BigGlow, 0.0f, 0.6f, 0.6f, 0.8f, 1.0f, 16.0f, 0},
    {FlareTexture::Starburst, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, kStarSpriteScale, 0},
};

constexpr int kStarSprite = 1;


// The f-number the next lens put in use starts at (0: its file's own).
double g_WantedFNumber = 0.0;

// Two fit systems, each some megabytes: a new lens is fitted into the one not
// in use, so that a lens that cannot be fitted leaves the one in use as it was.
GhostFitSystem* FitStorage(const GhostFitSystem* inUse) {
  static GhostFitSystem storage[2];
  return inUse == &storage[0] ? &storage[1] : &storage[0];
}

// Stop k (1 to 9) is sqrt 2 to the power k; the widest step the full aperture.
double StopFNumber(int stop) {
  return stop == g_Lens.widestStop ? g_Lens.fullAperture : std::pow(std::sqrt(2.0), stop);
}

ApertureShape LensApertureShape() {
  return {g_Lens.lens.blades, g_Lens.lens.roundness, g_Lens.lens.rotation};
}

int NearestStop(double fnumber) {
  const int stop = static_cast<int>(std::lround(2.0 * std::log2(std::max(fnumber, 1.0))));
  return std::clamp(stop, 1, kFullStopCount);
}

// The f-number in use: a marked step's is labelled as marked, the full
// aperture's and any other with one decimal.
void UseFNumber(double fnumber) {
  g_Lens.fnumber = fnumber;
  SetGhostFNumber(g_Lens.lens, fnumber, &g_Lens.system);
  if (g_Lens.fits != nullptr) {
    const double open = g_Lens.fits->fullFNumber / fnumber;
    g_Lens.iris = OpenIris(LensApertureShape(), g_Lens.fits->fullStopRadius, open * open);
  }
  // A marked step, or a given f-number that is the number marked ("8", "5.6").
  const bool marked = g_Lens.stop != g_Lens.widestStop &&
                      (fnumber == StopFNumber(g_Lens.stop) ||
                       fnumber == std::atof(kMarkedStops[g_Lens.stop - 1]));
  if (marked) {
    std::snprintf(g_Lens.label, sizeof g_Lens.label, "%s", kMarkedStops[g_Lens.stop - 1]);
  } else {
    std::snprintf(g_Lens.label, sizeof g_Lens.label, "%.1f", fnumber);
  }
  // The aperture's picture follows the blades, the star also the stop.
  const double opening = g_Lens.fullAperture / fnumber;
  g_Lens.discToQuad = ApertureDiscToQuad(LensApertureShape(), opening);
  SetFlareAperture(LensApertureShape(), opening, fnumber, g_Lens.system.efl[1]);
}

void SetStop(int stop) {
  g_Lens.stop = std::clamp(stop, g_Lens.widestStop, kFullStopCount);
  UseFNumber(StopFNumber(g_Lens.stop));
}

// The step one full stop from the f-number in use, slower (+1) or faster
// (-1): from a marked step its neighbour, from a given f-number the nearest
// step past it that way; 0 when there is none.
int NextStop(int direction) {
  // Within 3 % is at the step, not past it: the marked numbers are up to
  // 2.8 % off the steps' own (f/11 for 11.31), and steps are 41 % apart.
  const double margin = 0.03 * g_Lens.fnumber;
  for (int stop = direction > 0 ? g_Lens.widestStop : kFullStopCount;
       stop >= g_Lens.widestStop && stop <= kFullStopCount; stop += direction) {
    const double step = StopFNumber(stop);
    if (direction > 0 ? step > g_Lens.fnumber + margin : step < g_Lens.fnumber - margin) {
      return stop;
    }
  }
  return 0;
}

// One colour of a ghost as a sprite; false when it would add less than one
// 8-bit level or lies outside a flare file's ranges.
bool GhostSprite(const GhostImage& image, int channel, float lightDistance,
                 FlareElement* element) {
  const GhostSpriteShape shape = {channel, 1.0 - image.ratio[channel], image.intensity[channel],
                                  image.radius[channel], g_Lens.system.efl[channel], image.rotated};
  return MakeGhostSprite(shape, lightDistance, element);
}

}  // namespace

bool BuildLensGhosts(const Lens& lens, GhostSystem* built) {
  const double fullAperture = FullApertureFNumber(lens);
  return fullAperture > 0.0 && BuildGhostSystem(lens, fullAperture, built);
}

GhostFitSystem* SpareLensFits() { return FitStorage(g_Lens.fits); }

bool UseLens(const Lens& lens) {
  static GhostSystem built;  // large: kept off the stack
  AbandonLensRefit();  // its fits are made in the storage this lens's go to
  if (!BuildLensGhosts(lens, &built)) {
    return false;
  }
  GhostFitSystem* fits = SpareLensFits();
  const GhostFitSystem* made = BuildGhostFits(lens, fits) ? fits : nullptr;
  UseBuiltLens(lens, built, made, LensOwnGain(lens, made));
  return true;
}

void UseBuiltLens(const Lens& lens, const GhostSystem& built, const GhostFitSystem* fits,
                  double ownGain) {
  const double fullAperture = FullApertureFNumber(lens);
  g_Lens.inUse = true;
  g_Lens.lens = lens;
  g_Lens.system = built;
  g_Lens.fits = fits;
  ++g_Lens.fitting;
  g_Lens.fullAperture = fullAperture;
  g_Lens.widestStop = NearestStop(fullAperture);
  g_Lens.drawn = 0;
  g_Lens.baseGain = ownGain;
  g_Lens.efl = FocusOf(lens, kDLineNm).efl;
  if (g_WantedFNumber > 0.0) {
    SetLensFNumber(g_WantedFNumber);
    g_WantedFNumber = 0.0;
  } else {
    SetStop(NearestStop(lens.fnumber));
  }
}

void SetLensFNumber(double fnumber) {
  if (!g_Lens.inUse || !(fnumber > 0.0)) {
    return;
  }
  const double used = std::max(fnumber, g_Lens.fullAperture);
  g_Lens.stop = std::clamp(NearestStop(used), g_Lens.widestStop, kFullStopCount);
  UseFNumber(used);
}

void WantLensFNumber(double fnumber) { g_WantedFNumber = fnumber; }

void StopUsingLens() { g_Lens.inUse = false; }

void ResetLensState() {
  AbandonLensRefit();
  g_Lens.inUse = false;
  g_Lens.fullAperture = 0.0;
  g_Lens.widestStop = 1;
  g_Lens.stop = 1;
  g_Lens.fnumber = 0.0;
  g_WantedFNumber = 0.0;
  g_Lens.drawn = 0;
  g_Lens.discToQuad = 1.0;
  g_Lens.baseGain = 1.0;
  g_Lens.efl = 0.0;
  g_Lens.fits = nullptr;
  g_Lens.iris = {};
  g_Lens.label[0] = '\0';
}


namespace {

// The sprites at the light, which begin a lens's chain; the star at the exposure's gain.
void StartLensChain(FlareChain* chain) {
  chain->count = 0;
  for (const FlareElement& sprite : kLightSprites) {
    chain->elements[chain->count++] = sprite;
  }
  chain->elements[kStarSprite].alpha *= static_cast<float>(LensStarGain());
}

}  // namespace

int FillLensChain(double tanTheta, float lightDistance, FlareChain* chain) {
  StartLensChain(chain);
  if (g_Lens.fits != nullptr) {
    return AppendGhostMeshSprites(tanTheta, lightDistance, chain);
  }
  g_Lens.system.exposure = LensGhostGain();
  ComputeGhosts(g_Lens.system, tanTheta, g_Lens.images);
  int drawn = 0;
  for (int ghost = 0; ghost < g_Lens.system.count; ++ghost) {
    bool any = false;
    for (int channel = 0; channel < kLensChannels; ++channel) {
      if (GhostSprite(g_Lens.images[ghost], channel, lightDistance,
                      &chain->elements[chain->count])) {
        ++chain->count;
        any = true;
      }
    }
    drawn += any ? 1 : 0;
  }
  return drawn;
}

void RefreshLensChain(const Camera& camera) {
  if (!g_Lens.inUse) {
    return;
  }
  if (g_Lens.fits != nullptr) {
    StartLensChain(&g_FlareChain);  // the ghosts are meshes, drawn by the flare's pass
    return;
  }
  const Vector3 toLight = camera.m_LightSourcePos - camera.m_Position;
  const Vector3& sight = camera.m_DirectionVector;
  const double along = toLight.x * sight.x + toLight.y * sight.y + toLight.z * sight.z;
  const double distanceSquared =
      toLight.x * toLight.x + toLight.y * toLight.y + toLight.z * toLight.z;
  const double across = std::sqrt(std::max(distanceSquared - along * along, 0.0));
  // A light behind the eye is never drawn: the frustum test turns it away.
  const double tanTheta = along > 0.0 ? across / along : 0.0;
  g_Lens.drawn =
      FillLensChain(tanTheta, static_cast<float>(std::sqrt(distanceSquared)), &g_FlareChain);
}

void StopDownLens() {
  if (g_Lens.inUse) {
    if (const int stop = NextStop(+1)) {
      SetStop(stop);
    }
  }
}

void OpenUpLens() {
  if (g_Lens.inUse) {
    if (const int stop = NextStop(-1)) {
      SetStop(stop);
    }
  }
}
