#include "optics/starburst.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGrid = kStarburstGrid;
constexpr int kHalfGrid = kGrid / 2;
constexpr int kColumns = kHalfGrid + 1;  // a real row's transform: frequencies 0 .. grid/2
constexpr int kSide = kStarburstSide;
constexpr int kTexels = kSide * kSide;
constexpr int kChannels = 3;
constexpr double kTexelPixels = 2.0 * kStarburstHalfWidthPixels / kSide;
// The opening's furthest reach on the grid, in cells: under half the grid,
// with a margin, so that its transform's samples are those of one opening.
constexpr double kOpeningExtentCells = 240.0;
// The transform is read out to this share of the grid's half-side (beyond,
// the spikes' wrapped-around copies and the raster's steps would show), at
// every wavelength: out to kComputedCells at the shortest.
constexpr double kComputedCells = 0.7 * kHalfGrid;
// Further out the pattern is its far field, continued from this share of
// the computed radius: along a spike, light falls as 1 / rho^2 at a fixed
// distance across it (the transform of a straight edge, |F| ~ L / (2 pi nu)
// along its normal, with the sinc of the edge's length across); round, as
// 1 / rho^3 (the envelope of a circle's rings, J1(x)^2 ~ 2 / (pi x)).
constexpr double kFarFieldShare = 0.6;
// Across a spike, the continuation reaches this share of the computed radius,
// fading out over its outer part (the dark between spikes).
constexpr double kAcrossShare = 0.6;
// The far field is read at this many distances along a spike, from
// kFarFieldShare of the computed radius on, each this share further.
constexpr int kFarFieldReadings = 4;
constexpr double kFarFieldStep = 0.1;
constexpr double kLowestNm = 400.0, kHighestNm = 700.0;
// The channels' responses: a Gaussian about each channel's wavelength (the
// program's red, green and blue: 650, 550 and 450 nm), 40 nm in standard
// deviation. Neighbouring channels cross half-way between (at 500 and 600
// nm) at e^(-25/32) = 0.46 of their peaks. This is a smooth, non-negative
// stand-in for the colour matching functions of the sRGB primaries (which
// peak near 600, 550 and 450 nm and have negative lobes a display cannot
// show), chosen for this program rather than fitted to a table; each
// channel's weights are normalised to sum to 1 so that a flat spectrum,
// near enough the sun's across the visible, is white.
constexpr double kChannelCentreNm[kChannels] = {650.0, 550.0, 450.0};
constexpr double kChannelWidthNm = 40.0;
// The tone curve: the clipped linear value encoded with gamma 2.2, then a
// toe, as a camera's contrast curve sets its black point: encoded values
// below kToe go to black and the rest are stretched to full. Without it the
// far field, falling only as 1 / rho^2 in light and so as rho^-0.9 in level,
// would veil the whole image; with it a spike ends where its level meets
// the toe, further out as the lens stops down.
constexpr double kGamma = 2.2;
constexpr double kToe = 0.1;
// The image fades to black over this outer share of its half-side.
constexpr double kRimFade = 0.1;
// The tone curve's table: levels by the float's exponent and top mantissa bits.
constexpr int kToneMantissaBits = 7;
constexpr int kToneOctaves = 24;  // linear values below 2^-24 of white are black
constexpr int kToneEntries = kToneOctaves << kToneMantissaBits;

// The sun's disc spans at most this many rows either side of a texel; its
// rows are padded by kPad zeros either side.
constexpr int kMaxDiscRows = 8;
constexpr int kPad = kMaxDiscRows + 2;

struct Work {
  alignas(16) unsigned char rowPlan[16384];
  alignas(16) unsigned char columnPlan[16384];
  kiss_fftr_cfg rows = nullptr;
  kiss_fft_cfg columns = nullptr;
  float aperture[kGrid * kGrid];
  kiss_fft_cpx spectrum[kGrid * kColumns];  // each row's transform
  kiss_fft_cpx column[kGrid];
  kiss_fft_cpx columnOut[kGrid];
  float power[kGrid * kGrid];
  float planes[kChannels][kTexels];  // linear light per square pixel, each channel
  float linear[kTexels * kChannels];
  float padded[kSide + 2 * kPad];
  double prefix[kSide + 2 * kPad + 1];
  float boxed[kSide];
  double table[(kGrid + 1) * (kGrid + 1)];  // the power's summed-area table
  double band[kGrid + 1];                    // the table's difference across one texel row
  uint8_t tone[kToneEntries];
  bool toneReady = false;
  double energy = 0.0;      // sum of the opening's coverage squared
  double cellPixels = 0.0;  // screen pixels per cell at 1 nm
  double sunRadius = 0.0;   // pixels
};

Work g_Work;

bool ReadyPlans() {
  if (g_Work.rows == nullptr) {
    size_t length = sizeof(g_Work.rowPlan);
    g_Work.rows = kiss_fftr_alloc(kGrid, 0, g_Work.rowPlan, &length);
  }
  if (g_Work.columns == nullptr) {
    size_t length = sizeof(g_Work.columnPlan);
    g_Work.columns = kiss_fft_alloc(kGrid, 0, g_Work.columnPlan, &length);
  }
  return g_Work.rows != nullptr && g_Work.columns != nullptr;
}

double Clamped(double value, double low, double high, double fallback) {
  return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// The opening on the grid, its extent kOpeningExtentCells, centred on the
// grid's middle; its edge anti-aliased by a ramp one cell wide across the
// signed distance (isotropic, unlike a supersampled staircase, whose steps
// along the grid's axes would add a faint cross to a round opening's pattern).
// Returns the opening's area in cells.
double RasteriseOnGrid(const IrisOpening& opening) {
  const double scale = kOpeningExtentCells / OpeningExtent(opening);
  const IrisOpening cells = {opening.shape, opening.fullRadius * scale, opening.cornerRadius * scale};
  // The edge comes nearest at a blade's middle, half a sector from a corner.
  const double middle = 0.5 * kPi + opening.shape.rotation * kPi / 180.0 +
                        (opening.shape.blades > 0 ? kPi / opening.shape.blades : 0.0);
  const double inner = OpeningEdgeRadius(cells, middle) - 1.0;
  const double outer = OpeningExtent(cells) + 1.0;
  double energy = 0.0, area = 0.0;
  for (int row = 0; row < kGrid; ++row) {
    const double y = row + 0.5 - kHalfGrid;
    for (int column = 0; column < kGrid; ++column) {
      const double x = column + 0.5 - kHalfGrid, r2 = x * x + y * y;
      float value = 0.0f;
      if (r2 <= inner * inner) {
        value = 1.0f;
      } else if (r2 < outer * outer) {
        value = static_cast<float>(std::clamp(0.5 - OpeningEdgeDistance(cells, x, y), 0.0, 1.0));
      }
      g_Work.aperture[row * kGrid + column] = value;
      energy += static_cast<double>(value) * value;
      area += value;
    }
  }
  g_Work.energy = energy;
  return area;
}

// |F|^2 of the grid, its zero frequency moved to the middle: each row's real
// transform, then each column of those (frequencies 0 .. grid/2; the other
// half follows from F(-k) = conj F(k) for a real opening).
void TransformToPower() {
  for (int row = 0; row < kGrid; ++row) {
    kiss_fftr(g_Work.rows, &g_Work.aperture[row * kGrid], &g_Work.spectrum[row * kColumns]);
  }
  for (int kx = 0; kx < kColumns; ++kx) {
    for (int row = 0; row < kGrid; ++row) {
      g_Work.column[row] = g_Work.spectrum[row * kColumns + kx];
    }
    kiss_fft(g_Work.columns, g_Work.column, g_Work.columnOut);
    for (int ky = 0; ky < kGrid; ++ky) {
      const kiss_fft_cpx& f = g_Work.columnOut[ky];
      const float p = f.r * f.r + f.i * f.i;
      const int y = (ky + kHalfGrid) % kGrid, x = (kx + kHalfGrid) % kGrid;
      g_Work.power[y * kGrid + x] = p;
      g_Work.power[((kGrid - y) % kGrid) * kGrid + (kGrid - x) % kGrid] = p;
    }
  }
}

// The power's summed-area table: entry (row j, column i) the sum of the
// cells below row j and left of column i.
void SumPowerTable() {
  constexpr int kWidth = kGrid + 1;
  std::fill(g_Work.table, g_Work.table + kWidth, 0.0);
  for (int j = 0; j < kGrid; ++j) {
    double row = 0.0;
    g_Work.table[(j + 1) * kWidth] = 0.0;
    for (int i = 0; i < kGrid; ++i) {
      row += g_Work.power[j * kGrid + i];
      g_Work.table[(j + 1) * kWidth + i + 1] = g_Work.table[j * kWidth + i + 1] + row;
    }
  }
}

// A table coordinate for a frequency `cells` from the zero frequency, whose
// cell spans -0.5 .. 0.5 about it; kept on the table.
double TableCoordinate(double cells) {
  return std::clamp(cells + kHalfGrid + 0.5, 0.0, static_cast<double>(kGrid));
}

// The band's value between its entries (it is linear across each cell).
double BandAt(double u) {
  const int i = std::min(static_cast<int>(u), kGrid - 1);
  return g_Work.band[i] + (u - i) * (g_Work.band[i + 1] - g_Work.band[i]);
}

// Into `band`: the table at the row coordinates high and low, differenced,
// for columns first .. last: band(u) - band(v) is then the power over the
// rectangle [v, u) x [low, high), the cells cut by it counted in part.
void FillBand(double low, double high, int first, int last) {
  constexpr int kWidth = kGrid + 1;
  auto row = [](double v, int* j) {
    *j = std::min(static_cast<int>(v), kGrid - 1);
    return v - *j;
  };
  int j0 = 0, j1 = 0;
  const double f0 = row(low, &j0), f1 = row(high, &j1);
  const double* a0 = &g_Work.table[j0 * kWidth];
  const double* a1 = &g_Work.table[j1 * kWidth];
  for (int i = first; i <= last; ++i) {
    const double top = a1[i] + f1 * (a1[i + kWidth] - a1[i]);
    const double bottom = a0[i] + f0 * (a0[i + kWidth] - a0[i]);
    g_Work.band[i] = top - bottom;
  }
}

// The lower half of the image (the pattern is symmetric under half a turn),
// out to `radius` pixels: for every wavelength, the pattern stretched by its
// scale. Each texel takes the power over its footprint on the grid (texel /
// s cells a side, s the wavelength's pixels per cell), from the
// summed-area table, so that every wavelength keeps its whole light however
// coarse or fine the texels are against the cells: |F|^2 / (grid^2 sum a^2)
// is a cell's share of the light, and over the texel's area on screen it is
// light per square pixel.
void ResamplePattern(double radius) {
  const double perPixel = 1.0 / (static_cast<double>(kGrid) * kGrid *
                                 std::max(g_Work.energy, 1e-30) * kTexelPixels * kTexelPixels);
  const double reachTexels = radius / kTexelPixels;
  for (int c = 0; c < kChannels; ++c) {
    std::fill(g_Work.planes[c], g_Work.planes[c] + kTexels / 2, 0.0f);
  }
  for (int sample = 0; sample < kStarburstWavelengths; ++sample) {
    const double toCells = kTexelPixels / (g_Work.cellPixels * StarburstWavelengthNm(sample));
    const double weight[kChannels] = {perPixel * StarburstChannelWeight(0, sample),
                                      perPixel * StarburstChannelWeight(1, sample),
                                      perPixel * StarburstChannelWeight(2, sample)};
    for (int row = 0; row < kSide / 2; ++row) {
      const double yTexels = row + 0.5 - kSide / 2;
      if (std::fabs(yTexels) >= reachTexels) {
        continue;
      }
      const double y = yTexels * toCells;
      const double reach = std::sqrt(reachTexels * reachTexels - yTexels * yTexels);
      const int first = std::max(0, static_cast<int>(kSide / 2 - reach));
      const int last = std::min(kSide - 1, static_cast<int>(kSide / 2 + reach));
      const double left = (first - kSide / 2) * toCells, right = (last + 1 - kSide / 2) * toCells;
      FillBand(TableCoordinate(y - 0.5 * toCells), TableCoordinate(y + 0.5 * toCells),
               static_cast<int>(TableCoordinate(left)),
               std::min(static_cast<int>(TableCoordinate(right)) + 1, kGrid));
      float* red = &g_Work.planes[0][row * kSide];
      float* green = &g_Work.planes[1][row * kSide];
      float* blue = &g_Work.planes[2][row * kSide];
      for (int column = first; column <= last; ++column) {
        const double x = (column + 0.5 - kSide / 2) * toCells;
        const double value = BandAt(TableCoordinate(x + 0.5 * toCells)) -
                             BandAt(TableCoordinate(x - 0.5 * toCells));
        red[column] += static_cast<float>(weight[0] * value);
        green[column] += static_cast<float>(weight[1] * value);
        blue[column] += static_cast<float>(weight[2] * value);
      }
    }
  }
}

// Every channel's value between texel centres (bilinear) into `out`, at
// (x, y) texels from the image's centre; within the computed disc.
// `planes` holds the channels' whole images one after another. The place
// and weights are found once for the three.
void PlanesAt(const float* planes, double x, double y, double* out) {
  const double gx = x + kSide / 2 - 0.5, gy = y + kSide / 2 - 0.5;
  const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
  const double fx = gx - x0, fy = gy - y0;
  for (int c = 0; c < kChannels; ++c) {
    const float* p = &planes[c * kTexels + y0 * kSide + x0];
    out[c] = (1 - fy) * ((1 - fx) * p[0] + fx * p[1]) + fy * ((1 - fx) * p[kSide] + fx * p[kSide + 1]);
  }
}

// The far field of a round opening at texel (x, y), beyond `from` texels:
// the value at `from` in the same direction times (from / rho)^3.
void RoundFarField(const float* computed, double x, double y, double from, int texel) {
  const double shrink = from / std::sqrt(x * x + y * y);
  double value[kChannels];
  PlanesAt(computed, x * shrink, y * shrink, value);
  for (int c = 0; c < kChannels; ++c) {
    g_Work.planes[c][texel] = static_cast<float>(value[c] * shrink * shrink * shrink);
  }
}

// Where a texel lies against the spikes: along the nearest one and across it.
struct SpikePlace {
  int spike;
  double along, across;
};

SpikePlace NearestSpike(const double* ux, const double* uy, int count, double x, double y) {
  SpikePlace place = {0, 0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    const double t = x * ux[i] + y * uy[i];
    if (std::fabs(t) > std::fabs(place.along)) {
      place = {i, t, 0.0};
    }
  }
  place.across = -x * uy[place.spike] + y * ux[place.spike];
  return place;
}

// The far field along a spike at `place` (beyond `from` along it): the
// value the same distance across it, `from` along it, times (from / along)^2;
// read at a few distances from `from` on and averaged, each scaled by its own
// (t / along)^2 (the line crosses the texels at a different offset at each,
// and one reading would carry its offset out along the whole spike); fading
// out towards `across`.
void SpikeFarField(const float* computed, const double* ux, const double* uy, const SpikePlace& place,
                   double from, double across, int texel) {
  const double fade = std::clamp((across - std::fabs(place.across)) / (0.25 * across), 0.0, 1.0);
  const double sign = place.along > 0 ? 1.0 : -1.0;
  const double share = fade * fade * (3.0 - 2.0 * fade) / kFarFieldReadings;
  const double cx = ux[place.spike], cy = uy[place.spike];
  double sum[kChannels] = {0.0, 0.0, 0.0};
  for (int k = 0; k < kFarFieldReadings; ++k) {
    const double t = sign * from * (1.0 + kFarFieldStep * k);
    const double ratio = t / place.along;
    double value[kChannels];
    PlanesAt(computed, t * cx - place.across * cy, t * cy + place.across * cx, value);
    for (int c = 0; c < kChannels; ++c) {
      sum[c] += value[c] * ratio * ratio;
    }
  }
  for (int c = 0; c < kChannels; ++c) {
    g_Work.planes[c][texel] = static_cast<float>(sum[c] * share);
  }
}

// The far field beyond `from` texels, into the lower half of each plane,
// from `computed` (the planes' whole images as computed out to
// `computedRadius` texels): round, or along the nearest of the spikes, which
// lie along the blades' normals, `count` unit vectors (ux, uy). Between the
// spikes, further across than half-way to the next where they are read
// (lest that one's copy run alongside), it is dark.
void ContinueFarField(const float* computed, const double* ux, const double* uy, int count,
                      double from, double computedRadius) {
  const double halfway = count > 0 ? from * std::tan(0.5 * kPi / count) : 0.0;
  const double across = std::min(kAcrossShare * computedRadius, halfway);
  for (int row = 0; row < kSide / 2; ++row) {
    const double y = row + 0.5 - kSide / 2;
    for (int column = 0; column < kSide; ++column) {
      const double x = column + 0.5 - kSide / 2;
      const int texel = row * kSide + column;
      if (x * x + y * y <= from * from) {
        continue;
      }
      if (count == 0) {
        RoundFarField(computed, x, y, from, texel);
        continue;
      }
      const SpikePlace place = NearestSpike(ux, uy, count, x, y);
      if (std::fabs(place.along) <= from) {
        continue;  // computed
      }
      if (std::fabs(place.across) >= across) {
        for (float* plane : g_Work.planes) {
          plane[texel] = 0.0f;
        }
        continue;
      }
      SpikeFarField(computed, ux, uy, place, from, across, texel);
    }
  }
}

// The spikes' directions: a straight or bowed blade's edge sends its light
// along its normal, through the blade's middle; opposite blades of an even
// iris share a line. None for a round opening.
int SpikeLines(const IrisOpening& opening, double* ux, double* uy) {
  const ApertureShape& shape = opening.shape;
  const int n = shape.blades;
  if (n < kMinApertureBlades || n > kMaxApertureBlades || !(shape.roundness < 1.0)) {
    return 0;
  }
  const double firstMiddle = 0.5 * kPi + shape.rotation * kPi / 180.0 + kPi / n;
  if (OpeningEdgeRadius(opening, firstMiddle) >= opening.fullRadius * (1.0 - 1e-9)) {
    return 0;  // the blades clear of the housing: its circle
  }
  const int count = n % 2 == 0 ? n / 2 : n;
  for (int i = 0; i < count; ++i) {
    ux[i] = std::cos(firstMiddle + 2.0 * kPi * i / n);
    uy[i] = std::sin(firstMiddle + 2.0 * kPi * i / n);
  }
  return count;
}

// Fills the upper half from the lower by the half-turn symmetry.
void MirrorUpperHalf(float* plane) {
  for (int i = 0; i < kTexels / 2; ++i) {
    plane[kTexels - 1 - i] = plane[i];
  }
}

// The sun's disc as rows of texels: at each row offset dy a box along the
// row, the disc's chord there, sqrt(R^2 - dy^2) either side.

// The sum of `line` (padded) over the box [i + 0.5 - h, i + 0.5 + h) for
// every texel i, with fractional ends, from the running sums `prefix`
// (prefix[j] the sum of the padded line's first j values).
void BoxRow(const double* prefix, const float* line, double h, float scale, float* out, int n = kSide) {
  auto split = [](double x, int* whole) {
    *whole = static_cast<int>(std::floor(x));
    return x - *whole;
  };
  int from = 0, to = 0;
  const double fromShare = split(0.5 - h + kPad, &from), toShare = split(0.5 + h + kPad, &to);
  for (int i = 0; i < n; ++i) {
    const double upper = prefix[i + to] + toShare * line[i + to];
    const double lower = prefix[i + from] + fromShare * line[i + from];
    out[i] = static_cast<float>((upper - lower) * scale);
  }
}

// Blurs the lower half of a plane by the sun's disc, in place: every output
// texel the disc-weighted mean of the texels around it (the rows above the
// middle being the lower half turned, filled in beforehand).
void BlurLowerHalfBySun(float* plane, float* scratch) {
  const double radius = g_Work.sunRadius / kTexelPixels;
  const int rows = std::min(static_cast<int>(radius), kMaxDiscRows);
  double halfWidth[kMaxDiscRows + 1];
  double total = 0.0;
  for (int dy = 0; dy <= rows; ++dy) {
    halfWidth[dy] = std::sqrt(std::max(radius * radius - dy * dy, 0.0));
    total += (dy == 0 ? 2.0 : 4.0) * halfWidth[dy];
  }
  const auto scale = static_cast<float>(1.0 / total);
  std::copy(plane, plane + kTexels, scratch);
  std::fill(plane, plane + kTexels / 2, 0.0f);
  float* padded = g_Work.padded;
  for (int source = 0; source < kSide / 2 + rows; ++source) {
    std::copy(&scratch[source * kSide], &scratch[source * kSide] + kSide, padded + kPad);
    g_Work.prefix[0] = 0.0;
    for (int i = 0; i < kSide + 2 * kPad; ++i) {
      g_Work.prefix[i + 1] = g_Work.prefix[i] + padded[i];
    }
    for (int dy = 0; dy <= rows; ++dy) {
      BoxRow(g_Work.prefix, padded, halfWidth[dy], scale, g_Work.boxed);
      for (int target : {source - dy, source + dy}) {
        if (target >= 0 && target < kSide / 2) {
          float* out = &plane[target * kSide];
          for (int i = 0; i < kSide; ++i) {
            out[i] += g_Work.boxed[i];
          }
        }
        if (dy == 0) {
          break;
        }
      }
    }
  }
}

// 1 inside, falling smoothly to 0 at the image's inscribed circle, at
// `squared` texels squared from the centre. Only the rim's ring takes a root.
double RimWindow(double squared) {
  constexpr double kInner = (1.0 - kRimFade) * kSide / 2.0 * (1.0 - 1e-12);
  if (squared <= kInner * kInner) {
    return 1.0;
  }
  const double fade = std::clamp((1.0 - std::sqrt(squared) / (kSide / 2.0)) / kRimFade, 0.0, 1.0);
  return fade * fade * (3.0 - 2.0 * fade);
}

void ReadyTone() {
  if (g_Work.toneReady) {
    return;
  }
  for (int i = 0; i < kToneEntries; ++i) {
    const int octave = i >> kToneMantissaBits, mantissa = i & ((1 << kToneMantissaBits) - 1);
    const double middle = (1.0 + (mantissa + 0.5) / (1 << kToneMantissaBits)) *
                          std::ldexp(1.0, octave - kToneOctaves);
    const double encoded = std::pow(std::min(middle, 1.0), 1.0 / kGamma);
    g_Work.tone[i] = static_cast<uint8_t>(std::lround(255.0 * std::max(encoded - kToe, 0.0) / (1.0 - kToe)));
  }
  g_Work.toneReady = true;
}

// The level of a linear value relative to white: by its float's exponent and
// top mantissa bits, within half a level.
const float kToneDarkest = std::ldexp(1.0f, -kToneOctaves);

uint8_t Tone(float value) {
  if (!(value >= kToneDarkest)) {
    return 0;
  }
  if (value >= 1.0f) {
    return 255;
  }
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int exponent = static_cast<int>(bits >> 23) - 127;  // -24 .. -1
  const int mantissa = static_cast<int>((bits >> (23 - kToneMantissaBits)) & ((1 << kToneMantissaBits) - 1));
  return g_Work.tone[((exponent + kToneOctaves) << kToneMantissaBits) | mantissa];
}

void ToneMap(uint8_t* rgb) {
  ReadyTone();
  // White is the light's image over kStarburstOverexposure: the light's power
  // over its disc's area, in square pixels.
  const double white = 1.0 / (kPi * g_Work.sunRadius * g_Work.sunRadius * kStarburstOverexposure);
  const float toWhite = static_cast<float>(1.0 / white);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const int i = row * kSide + column;
      const double x = column + 0.5 - kSide / 2, y = row + 0.5 - kSide / 2;
      const auto window = static_cast<float>(RimWindow(x * x + y * y));
      for (int c = 0; c < kChannels; ++c) {
        const float value = g_Work.planes[c][i] * window;
        g_Work.linear[i * kChannels + c] = value;
        rgb[i * kChannels + c] = Tone(value * toWhite);
      }
    }
  }
}

}  // namespace

double StarburstWavelengthNm(int sample) {
  return kLowestNm + (kHighestNm - kLowestNm) * sample / (kStarburstWavelengths - 1);
}

double StarburstChannelWeight(int channel, int sample) {
  auto response = [channel](int s) {
    const double d = (StarburstWavelengthNm(s) - kChannelCentreNm[channel]) / kChannelWidthNm;
    return std::exp(-0.5 * d * d);
  };
  double total = 0.0;
  for (int s = 0; s < kStarburstWavelengths; ++s) {
    total += response(s);
  }
  return response(sample) / total;
}

bool ComputeStarburst(const StarburstOptics& optics, uint8_t* rgb) {
  if (!ReadyPlans()) {
    return false;
  }
  const double open = Clamped(optics.opening, kStarburstSmallestOpening, 1.0, 1.0);
  const double fNumber = Clamped(optics.fNumber, 0.5, 128.0, 8.0);
  const double focalLength = Clamped(optics.focalLengthMm, 1.0, 10000.0, 50.0);
  const IrisOpening opening = OpenIris(optics.shape, 1.0, open * open);
  const double area = RasteriseOnGrid(opening);
  // A cell is 1 / grid cycles per cell of the opening; the opening's disc of
  // equal area, 2 sqrt(area / pi) cells across, is the entrance pupil,
  // EFL / N mm across. A frequency of nu cycles per mm leaves at the angle
  // lambda nu, f_px lambda nu pixels out: per cell, per nm,
  //   f_px * 1e-6 mm * N * D_cells / (grid * EFL), magnified.
  const double diameterCells = 2.0 * std::sqrt(area / kPi);
  g_Work.cellPixels = kStarburstMagnification * kStarburstFocalPixels * 1e-6 * fNumber *
                      diameterCells / (kGrid * focalLength);
  g_Work.sunRadius = kStarburstFocalPixels * std::tan(0.5 * kStarburstSunDegrees * kPi / 180.0);
  TransformToPower();
  SumPowerTable();
  // Computed out to where the shortest wavelength reaches kComputedCells;
  // the far field continues it beyond kFarFieldShare of that.
  const double computed =
      std::min(kComputedCells * StarburstPixelsPerCell(kLowestNm), kStarburstHalfWidthPixels);
  ResamplePattern(computed);
  float* scratch = g_Work.linear;
  for (int c = 0; c < kChannels; ++c) {
    MirrorUpperHalf(g_Work.planes[c]);
    std::copy(g_Work.planes[c], g_Work.planes[c] + kTexels, scratch + c * kTexels);
  }
  double ux[kMaxApertureBlades], uy[kMaxApertureBlades];
  const int lines = SpikeLines(opening, ux, uy);
  ContinueFarField(scratch, ux, uy, lines, kFarFieldShare * computed / kTexelPixels,
                   computed / kTexelPixels);
  for (int c = 0; c < kChannels; ++c) {
    float* plane = g_Work.planes[c];
    MirrorUpperHalf(plane);
    BlurLowerHalfBySun(plane, scratch);
    MirrorUpperHalf(plane);
  }
  ToneMap(rgb);
  return true;
}

const float* StarburstApertureGrid() { return g_Work.aperture; }

const float* StarburstPower() { return g_Work.power; }

const float* StarburstLinearImage() { return g_Work.linear; }

double StarburstPixelsPerCell(double wavelengthNm) { return g_Work.cellPixels * wavelengthNm; }

double StarburstSunRadiusPixels() { return g_Work.sunRadius; }

void ResetStarburstState() {
  g_Work.rows = nullptr;
  g_Work.columns = nullptr;
  std::fill(std::begin(g_Work.rowPlan), std::end(g_Work.rowPlan), static_cast<unsigned char>(0));
  std::fill(std::begin(g_Work.columnPlan), std::end(g_Work.columnPlan), static_cast<unsigned char>(0));
  std::fill(std::begin(g_Work.aperture), std::end(g_Work.aperture), 0.0f);
  std::fill(std::begin(g_Work.power), std::end(g_Work.power), 0.0f);
  std::fill(std::begin(g_Work.linear), std::end(g_Work.linear), 0.0f);
  for (float* plane : g_Work.planes) {
    std::fill(plane, plane + kTexels, 0.0f);
  }
  g_Work.energy = 0.0;
  g_Work.cellPixels = 0.0;
  g_Work.sunRadius = 0.0;
}
