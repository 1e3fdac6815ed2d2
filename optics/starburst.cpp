#include "optics/starburst.h"

#include <kiss_fftnd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace {

constexpr int kSide = kStarburstSide;
constexpr int kCells = kSide * kSide;
constexpr int kChannels = 3;
constexpr double kWavelengthNm[kChannels] = {650.0, 550.0, 450.0};
constexpr double kReferenceNm = 550.0;  // the wavelength drawn at the grid's own scale
// The tone curve: log(1 + gain * v) / log(1 + gain) of the power over the
// green peak, so that the spikes far out, some 1e-4 of the peak, still show.
constexpr double kToneGain = 4000.0;
// The image fades to black over this outer share of its half-side.
constexpr double kRimFade = 0.35;

// KissFFT keeps its plan and its scratch row in the caller's memory: the grid
// of complex values plus the twiddles of the two dimensions.
constexpr size_t kPlanBytes = sizeof(kiss_fft_cpx) * kCells + 32768;

struct Work {
  alignas(16) unsigned char plan[kPlanBytes];
  kiss_fftnd_cfg config = nullptr;
  kiss_fft_cpx in[kCells];
  kiss_fft_cpx out[kCells];
  float aperture[kCells];
  float power[kCells];
};

Work g_Work;

bool ReadyPlan() {
  if (g_Work.config == nullptr) {
    const int dims[2] = {kSide, kSide};
    size_t length = sizeof(g_Work.plan);
    g_Work.config = kiss_fftnd_alloc(dims, 2, 0, g_Work.plan, &length);
  }
  return g_Work.config != nullptr;
}

// |F|^2 with the zero frequency moved from (0, 0) to the middle.
void TransformToPower() {
  for (int i = 0; i < kCells; ++i) {
    g_Work.in[i].r = g_Work.aperture[i];
    g_Work.in[i].i = 0.0f;
  }
  kiss_fftnd(g_Work.config, g_Work.in, g_Work.out);
  const int half = kSide / 2;
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const kiss_fft_cpx& f = g_Work.out[((row + half) % kSide) * kSide + (column + half) % kSide];
      g_Work.power[row * kSide + column] = f.r * f.r + f.i * f.i;
    }
  }
}

// The power at a point of the grid between cells (bilinear), 0 off the grid.
double PowerAt(double x, double y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  if (x0 < 0 || y0 < 0 || x0 + 1 >= kSide || y0 + 1 >= kSide) {
    return 0.0;
  }
  const double fx = x - x0, fy = y - y0;
  const float* p = &g_Work.power[y0 * kSide + x0];
  return (1 - fy) * ((1 - fx) * p[0] + fx * p[1]) + fy * ((1 - fx) * p[kSide] + fx * p[kSide + 1]);
}

// 1 inside, falling smoothly to 0 at the rim of the inscribed circle.
double RimWindow(double distance) {
  const double fade = std::clamp((1.0 - distance / (kSide / 2.0)) / kRimFade, 0.0, 1.0);
  return fade * fade * (3.0 - 2.0 * fade);
}

// Below this the curve rounds to 0: most of the image, spared the logarithm.
const double kDarkest = std::expm1(0.5 / 255.0 * std::log1p(kToneGain)) / kToneGain;

uint8_t Tone(double relative) {
  if (relative < kDarkest) {
    return 0;
  }
  const double level = std::log1p(kToneGain * relative) / std::log1p(kToneGain);
  return static_cast<uint8_t>(std::lround(255.0 * std::min(level, 1.0)));
}

// Each colour's copy: the pattern stretched by wavelength / reference about
// the centre, weighted by (reference / wavelength)^2, over the green peak.
void ToneMap(uint8_t* rgb) {
  const double centre = kSide / 2.0;
  const double peak = std::max(static_cast<double>(g_Work.power[kSide / 2 * kSide + kSide / 2]), 1e-30);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const double dx = column - centre, dy = row - centre;
      const double window = RimWindow(std::sqrt(dx * dx + dy * dy));
      uint8_t* texel = &rgb[(row * kSide + column) * 3];
      if (window == 0.0) {
        texel[0] = texel[1] = texel[2] = 0;
        continue;
      }
      for (int c = 0; c < kChannels; ++c) {
        const double shrink = kReferenceNm / kWavelengthNm[c];
        const double power = PowerAt(centre + dx * shrink, centre + dy * shrink);
        texel[c] = Tone(window * shrink * shrink * power / peak);
      }
    }
  }
}

}  // namespace

bool ComputeStarburst(const ApertureShape& shape, double opening, uint8_t* rgb) {
  if (!ReadyPlan()) {
    return false;
  }
  const double open =
      std::isfinite(opening) ? std::clamp(opening, kStarburstSmallestOpening, 1.0) : 1.0;
  RasteriseAperture(shape, kStarburstFullRadius * open, kSide, g_Work.aperture);
  TransformToPower();
  ToneMap(rgb);
  return true;
}

const float* StarburstApertureGrid() { return g_Work.aperture; }

const float* StarburstPower() { return g_Work.power; }

void ResetStarburstState() {
  g_Work.config = nullptr;
  std::fill(std::begin(g_Work.plan), std::end(g_Work.plan), static_cast<unsigned char>(0));
  std::fill(std::begin(g_Work.in), std::end(g_Work.in), kiss_fft_cpx{0.0f, 0.0f});
  std::fill(std::begin(g_Work.out), std::end(g_Work.out), kiss_fft_cpx{0.0f, 0.0f});
  std::fill(std::begin(g_Work.aperture), std::end(g_Work.aperture), 0.0f);
  std::fill(std::begin(g_Work.power), std::end(g_Work.power), 0.0f);
}
