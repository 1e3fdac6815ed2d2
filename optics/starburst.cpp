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
// The tone curve, one for every stop: the share of the light's power that
// falls in a texel, logarithmic from kBlackShare (level 0) to kWhiteShare (full).
constexpr double kWhiteShare = 4e-3;
constexpr double kBlackShare = 1e-6;
// The image fades to black over this outer share of its half-side.
constexpr double kRimFade = 0.15;
// The light's own image, a small soft disc rather than a point: each colour's
// pattern is spread over it (passes of a box this many texels either side).
// Across it a spike's brightness follows its width, which grows with the
// f-number: the spikes reach further as the lens stops down, and rings
// finer than the disc fade.
constexpr int kLightBlur = 3;
constexpr int kLightBlurPasses = 3;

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
  float colour[kCells];  // one colour's shares of the power, spread over the light's image
  float line[kSide];
  double energy = 0.0;  // sum of the aperture's coverage squared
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

// A three-tap low-pass along a line of the aperture grid, (1, 4, 1) / 6: it
// fades the pattern towards the grid's edge, where a spike along one of the
// grid's axes would otherwise gather its wrapped-around copies.
void SmoothLine(float* values, int stride) {
  float previous = 0.0f;
  for (int i = 0; i < kSide; ++i) {
    const float here = values[i * stride];
    const float next = i + 1 < kSide ? values[(i + 1) * stride] : 0.0f;
    values[i * stride] = (previous + next + 4.0f * here) / 6.0f;
    previous = here;
  }
}

void SmoothAperture() {
  for (int i = 0; i < kSide; ++i) {
    SmoothLine(&g_Work.aperture[i * kSide], 1);
    SmoothLine(&g_Work.aperture[i], kSide);
  }
}

// |F|^2 with the zero frequency moved from (0, 0) to the middle.
void TransformToPower() {
  double energy = 0.0;
  for (int i = 0; i < kCells; ++i) {
    g_Work.in[i].r = g_Work.aperture[i];
    g_Work.in[i].i = 0.0f;
    energy += static_cast<double>(g_Work.aperture[i]) * g_Work.aperture[i];
  }
  g_Work.energy = energy;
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

const double kToneDecades = std::log(kWhiteShare / kBlackShare);
// Below this the curve rounds to 0: most of the image, spared the logarithm.
const double kDarkest = kBlackShare * std::exp(0.5 / 255.0 * kToneDecades);

uint8_t Tone(double share) {
  if (share < kDarkest) {
    return 0;
  }
  const double level = std::log(share / kBlackShare) / kToneDecades;
  return static_cast<uint8_t>(std::lround(255.0 * std::min(level, 1.0)));
}

// A running mean over 2 * radius + 1 values spaced `stride` apart, zeros beyond.
void BoxLine(float* values, int stride, int radius) {
  float* line = g_Work.line;
  for (int i = 0; i < kSide; ++i) {
    line[i] = values[i * stride];
  }
  double sum = 0.0;
  for (int i = 0; i < radius; ++i) {
    sum += line[i];
  }
  const double scale = 1.0 / (2 * radius + 1);
  for (int i = 0; i < kSide; ++i) {
    if (i + radius < kSide) {
      sum += line[i + radius];
    }
    values[i * stride] = static_cast<float>(sum * scale);
    if (i - radius >= 0) {
      sum -= line[i - radius];
    }
  }
}

void SpreadOverLight(float* grid) {
  for (int pass = 0; pass < kLightBlurPasses; ++pass) {
    for (int i = 0; i < kSide; ++i) {
      BoxLine(&grid[i * kSide], 1, kLightBlur);
      BoxLine(&grid[i], kSide, kLightBlur);
    }
  }
}

// One colour's copy: the pattern stretched by wavelength / reference about
// the centre, weighted by (reference / wavelength)^2, as shares of the power
// through the aperture: |F|^2 / (N^2 sum a^2) sums to 1 over the grid.
void ColourShares(int channel, float* shares) {
  const double centre = kSide / 2.0;
  const double perTexel = 1.0 / (static_cast<double>(kCells) * std::max(g_Work.energy, 1e-30));
  const double shrink = kReferenceNm / kWavelengthNm[channel];
  const double weight = shrink * shrink * perTexel;
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const double x = centre + (column - centre) * shrink, y = centre + (row - centre) * shrink;
      shares[row * kSide + column] = static_cast<float>(weight * PowerAt(x, y));
    }
  }
}

void ToneMap(uint8_t* rgb) {
  const double centre = kSide / 2.0;
  for (int c = 0; c < kChannels; ++c) {
    ColourShares(c, g_Work.colour);
    SpreadOverLight(g_Work.colour);
    for (int row = 0; row < kSide; ++row) {
      for (int column = 0; column < kSide; ++column) {
        const double dx = column - centre, dy = row - centre;
        const double window = RimWindow(std::sqrt(dx * dx + dy * dy));
        const int i = row * kSide + column;
        rgb[i * 3 + c] = window == 0.0 ? 0 : Tone(window * g_Work.colour[i]);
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
  SmoothAperture();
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
