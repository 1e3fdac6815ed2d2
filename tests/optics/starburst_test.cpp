// The diffraction star: its spikes, its widths and reach with the stop, its
// colours, its energy and its scale against the Airy pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "optics/starburst.h"

namespace {

constexpr int kSide = kStarburstSide;
constexpr double kTexel = 2.0 * kStarburstHalfWidthPixels / kSide;  // pixels
constexpr double kFullAperture = 2.0;  // an f/2 lens of 50 mm
constexpr double kFocalLength = 50.0;
// The sun's image, 0.53 degrees on the 45-degree view of 724.26 px: 6.7 px.
const double kSunDiameter = 2.0 * 724.2640687119285 * std::tan(0.265 * M_PI / 180.0);

std::vector<uint8_t> Star(const ApertureShape& shape, double fNumber) {
  std::vector<uint8_t> rgb(kSide * kSide * 3);
  EXPECT_TRUE(ComputeStarburst({shape, kFullAperture / fNumber, fNumber, kFocalLength}, rgb.data()));
  return rgb;
}

// The last star's linear light (all channels, or one) at (x, y) pixels from
// the light, between texels.
double Light(double x, double y, int channel = -1) {
  const float* image = StarburstLinearImage();
  const double gx = x / kTexel + kSide / 2 - 0.5, gy = y / kTexel + kSide / 2 - 0.5;
  const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
  const double fx = gx - x0, fy = gy - y0;
  auto at = [&](int i, int j) {
    const float* t = &image[(j * kSide + i) * 3];
    return channel < 0 ? static_cast<double>(t[0]) + t[1] + t[2] : t[channel];
  };
  return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
         fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

// The mean light in each of `bins` directions over the radii inner..outer
// pixels, sampled along circles a pixel apart.
std::vector<double> AngularProfile(double inner, double outer, int bins = 720) {
  std::vector<double> profile(bins, 0.0);
  for (int b = 0; b < bins; ++b) {
    const double angle = 2 * M_PI * (b + 0.5) / bins;
    for (double r = inner; r <= outer; r += 1.0) {
      profile[b] += Light(r * std::cos(angle), r * std::sin(angle));
    }
  }
  return profile;
}

// Spikes: the runs of directions brighter than the profile's middle level.
int CountSpikes(const std::vector<double>& profile) {
  const auto [low, high] = std::minmax_element(profile.begin(), profile.end());
  const double middle = (*low + *high) / 2;
  const int bins = static_cast<int>(profile.size());
  int rises = 0;
  for (int i = 0; i < bins; ++i) {
    rises += profile[(i + bins - 1) % bins] <= middle && profile[i] > middle;
  }
  return rises;
}

// The directions of a straight iris's spikes: its blades' normals, a blade's
// middle half a sector round from the corner at +y (turned by the rotation).
double SpikeAngle(const ApertureShape& shape, int k) {
  return M_PI / 2 + shape.rotation * M_PI / 180 + M_PI / shape.blades + k * 2 * M_PI / shape.blades;
}

struct SpikeCase {
  int blades;
  int spikes;
};

// An even number of straight edges pairs up into as many spikes, an odd one doubles.
TEST(Starburst, HasTwiceTheBladesInSpikesWhenOddAndAsManyWhenEven) {
  for (const SpikeCase& c : {SpikeCase{5, 10}, SpikeCase{6, 6}, SpikeCase{7, 14}, SpikeCase{8, 8},
                             SpikeCase{9, 18}}) {
    for (double rotation : {0.0, 10.0}) {
      for (double fNumber : {5.6, 16.0}) {
        SCOPED_TRACE(testing::Message() << c.blades << " blades turned " << rotation << " at f/" << fNumber);
        Star({c.blades, 0, rotation}, fNumber);
        EXPECT_EQ(CountSpikes(AngularProfile(40, 120)), c.spikes);
      }
    }
  }
}

// Wide open the opening is the housing's circle: no direction stands out.
TEST(Starburst, WideOpenIsRoundWithoutSpikes) {
  for (int blades : {5, 6, 8}) {
    Star({blades, 0, 0}, kFullAperture);
    for (const auto& [inner, outer] : {std::pair{8.0, 20.0}, std::pair{20.0, 60.0}}) {
      const std::vector<double> profile = AngularProfile(inner, outer);
      double mean = 0;
      for (double v : profile) {
        mean += v / static_cast<double>(profile.size());
      }
      const double peak = *std::max_element(profile.begin(), profile.end());
      EXPECT_GT(mean, 0.0);
      EXPECT_LE(peak / mean, 1.2) << blades << " blades, " << inner << " to " << outer << " px";
    }
  }
}

// The full width at half maximum of the light across a spike, in pixels, at
// `radius` pixels along `angle`: along the circle, from the spike's peak out
// to where the light falls to half of it, either way.
double SpikeWidth(double angle, double radius) {
  auto at = [&](double arc) {
    const double a = angle + arc / radius;
    return Light(radius * std::cos(a), radius * std::sin(a));
  };
  double peakArc = 0, peak = 0;
  for (double arc = -4; arc <= 4; arc += 0.05) {
    if (at(arc) > peak) {
      peak = at(arc);
      peakArc = arc;
    }
  }
  double width = 0;
  for (double direction : {-1.0, 1.0}) {
    double arc = peakArc;
    while (at(arc) > peak / 2 && std::fabs(arc - peakArc) < 40) {
      arc += 0.05 * direction;
    }
    width += std::fabs(arc - peakArc);
  }
  return width;
}

// The light's own image across: twice the radius where it falls to half of the centre's.
double CoreWidth() {
  const double centre = Light(0, 0);
  double r = 0;
  while (Light(r, 0) > centre / 2 && r < 50) {
    r += 0.05;
  }
  return 2 * r;
}

// At f/16 a spike is a needle: no wider than the light's own image plus 2 px,
// 150 to 250 px out (its true width is 0.2 px, the sun's disc sets the rest).
// The light's image stays the sun's small disc at every stop.
TEST(Starburst, SpikesAreNeedlesNoWiderThanTheLightsImage) {
  for (int blades : {5, 6, 8}) {
    const ApertureShape shape = {blades, 0, 0};
    Star(shape, 16.0);
    const double core = CoreWidth();
    EXPECT_NEAR(core, kSunDiameter, 1.5) << blades << " blades";
    for (double radius : {150.0, 200.0, 250.0}) {
      for (int k = 0; k < 2; ++k) {
        EXPECT_LE(SpikeWidth(SpikeAngle(shape, k), radius), core + 2.0)
            << blades << " blades, spike " << k << " at " << radius << " px";
      }
    }
  }
  for (double fNumber : {2.0, 2.8, 5.6, 22.0}) {
    Star({6, 0, 0}, fNumber);
    EXPECT_NEAR(CoreWidth(), kSunDiameter, 1.5) << "f/" << fNumber;
  }
}

// How far out along `angle` the drawn star's green stays at `level` or above, in pixels.
double Reach(const std::vector<uint8_t>& rgb, double angle, int level) {
  double reach = 0;
  for (double r = 0; r < kStarburstHalfWidthPixels; r += 0.5) {
    const int x = static_cast<int>(std::floor(r * std::cos(angle) / kTexel + kSide / 2));
    const int y = static_cast<int>(std::floor(r * std::sin(angle) / kTexel + kSide / 2));
    if (rgb[(y * kSide + x) * 3 + 1] >= level) {
      reach = r;
    }
  }
  return reach;
}

// From one stop down to f/22 each stop lengthens the spikes: at a fixed
// exposure a spike's light per unit length grows with lambda N (its width
// does, its peak falls as 1 / rho^2 whatever the stop), so it meets the
// tone curve's toe further out.
TEST(Starburst, SpikesLengthenWithEveryStop) {
  for (int blades : {5, 6, 8}) {
    const ApertureShape shape = {blades, 0, 0};
    double last = 0;
    for (double fNumber : {2.8, 4.0, 5.6, 8.0, 11.0, 16.0, 22.0}) {
      const double reach = Reach(Star(shape, fNumber), SpikeAngle(shape, 0), 16);
      EXPECT_GT(reach, last + 5) << blades << " blades at f/" << fNumber;
      last = reach;
    }
    EXPECT_GT(last, 170.0) << blades << " blades at f/22";
  }
}

// The radius along `angle` beyond which `channel` stays under `level`.
double ChannelReach(int channel, double angle, double level) {
  double reach = 0;
  for (double r = 10; r < 0.85 * kStarburstHalfWidthPixels; r += 0.5) {
    if (Light(r * std::cos(angle), r * std::sin(angle), channel) >= level) {
      reach = r;
    }
  }
  return reach;
}

// A longer wavelength spreads further (the pattern scales with lambda), so
// along a spike red reaches a level further out than blue.
TEST(Starburst, RedReachesFurtherThanBlueAlongASpike) {
  for (int blades : {5, 6}) {
    const ApertureShape shape = {blades, 0, 0};
    Star(shape, 11.0);
    const double angle = SpikeAngle(shape, 0);
    for (double r : {60.0, 120.0, 180.0}) {
      const double level = Light(r * std::cos(angle), r * std::sin(angle), 1);
      const double red = ChannelReach(0, angle, level), blue = ChannelReach(2, angle, level);
      EXPECT_GT(red, blue * 1.05) << blades << " blades, green's level at " << r << " px";
    }
  }
}

// At f/22, between two neighbouring spikes the light falls from one to a
// single minimum and rises to the next: no lobes. A single wavelength would
// leave the rings' and the spikes' side lobes there; the band and the sun's
// disc smooth them away.
TEST(Starburst, HasNoLobesBetweenSpikesAtF22) {
  for (int blades : {5, 6, 8}) {
    const ApertureShape shape = {blades, 0, 0};
    Star(shape, 22.0);
    const int steps = 400;
    const double from = SpikeAngle(shape, 0);
    const double span = (blades % 2 == 0 ? 2 * M_PI : M_PI) / blades;  // to the next spike
    std::vector<double> profile(steps + 1, 0.0);
    for (int i = 0; i <= steps; ++i) {
      const double a = from + span * i / steps;
      for (double r = 150; r <= 250; r += 2) {
        profile[i] += Light(r * std::cos(a), r * std::sin(a));
      }
    }
    const int lowest = static_cast<int>(std::min_element(profile.begin(), profile.end()) - profile.begin());
    const double tolerance = 1e-3 * profile[0];
    for (int i = 1; i <= steps; ++i) {
      if (i <= lowest) {
        EXPECT_LE(profile[i], profile[i - 1] + tolerance) << blades << " blades, step " << i;
      } else {
        EXPECT_GE(profile[i], profile[i - 1] - tolerance) << blades << " blades, step " << i;
      }
    }
  }
}

// Every wavelength keeps the light through the opening: summed over the
// image (a texel's area times its light per square pixel) each channel
// holds the light's power, at every stop and shape (Parseval, with the far
// field's continuation and the sun's blur in between).
TEST(Starburst, KeepsTheLightsPowerInEveryChannel) {
  for (const ApertureShape& shape : {ApertureShape{0, 0, 0}, ApertureShape{5, 0, 0},
                                     ApertureShape{9, 0.4, 30}, ApertureShape{6, 0, 0}}) {
    for (double fNumber : {2.0, 5.6, 22.0}) {
      Star(shape, fNumber);
      const float* image = StarburstLinearImage();
      for (int c = 0; c < 3; ++c) {
        double total = 0;
        for (int i = 0; i < kSide * kSide; ++i) {
          total += image[i * 3 + c] * kTexel * kTexel;
        }
        EXPECT_NEAR(total, 1.0, 0.03) << shape.blades << " blades at f/" << fNumber << ", channel " << c;
      }
    }
  }
}

// The light along a spike, integrated across it over `half` pixels either
// side, per pixel of its length: `radius` pixels out along `angle`.
double LineDensity(double angle, double radius, double half) {
  double sum = 0;
  const double step = 0.25;
  for (double d = -half; d <= half; d += step) {
    const double x = radius * std::cos(angle) - d * std::sin(angle);
    const double y = radius * std::sin(angle) + d * std::cos(angle);
    sum += Light(x, y, 1) * step;
  }
  return sum;
}

// The scale and the light are the lens's. Far out, a straight edge of length
// L in an opening of area A sends along its normal, per pixel of length at
// rho pixels, the share L f_px lambda / (4 pi^2 A rho^2) of the light (its
// transform L / (2 pi i nu) along the normal, with the sinc of L across;
// nu = rho / (f_px lambda) cycles per mm of the entrance pupil), twice that
// on average where two opposite edges share the spike; magnified here
// kStarburstMagnification times. For a regular polygon of the entrance
// pupil's area pi (EFL / 2N)^2: so the light grows with N, falls with EFL.
TEST(Starburst, SendsAlongASpikeTheLightOfAStraightEdge) {
  struct Case {
    int blades;
    double fNumber, focal;
  };
  for (const Case& c : {Case{6, 16, 50}, Case{6, 8, 50}, Case{5, 16, 50}, Case{8, 11, 100}}) {
    const ApertureShape shape = {c.blades, 0, 0};
    std::vector<uint8_t> rgb(kSide * kSide * 3);
    ASSERT_TRUE(ComputeStarburst({shape, kFullAperture / c.fNumber, c.fNumber, c.focal}, rgb.data()));
    const double diameter = c.focal / c.fNumber;                  // mm
    const double area = M_PI * diameter * diameter / 4;
    const double corner = std::sqrt(area / (c.blades / 2.0 * std::sin(2 * M_PI / c.blades)));
    const double edge = 2 * corner * std::sin(M_PI / c.blades);
    double lambda = 0;  // green's mean wavelength, mm
    for (int s = 0; s < kStarburstWavelengths; ++s) {
      lambda += StarburstChannelWeight(1, s) * StarburstWavelengthNm(s) * 1e-6;
    }
    const double edges = c.blades % 2 == 0 ? 2.0 : 1.0;
    for (double rho : {40.0, 120.0, 200.0}) {
      const double expected = kStarburstMagnification * edges * edge * 724.2640687119285 * lambda /
                              (4 * M_PI * M_PI * area * rho * rho);
      EXPECT_NEAR(LineDensity(SpikeAngle(shape, 0), rho, 12.0), expected, 0.15 * expected)
          << c.blades << " blades at f/" << c.fNumber << ", " << c.focal << " mm, " << rho << " px";
    }
  }
}

// At least eight samples across 400-700 nm; each channel's weights sum to 1
// (a flat spectrum is white) and peak at its own colour's end of the band.
TEST(Starburst, WeighsTheBandIntoRedGreenAndBlue) {
  ASSERT_GE(kStarburstWavelengths, 8);
  EXPECT_EQ(StarburstWavelengthNm(0), 400.0);
  EXPECT_EQ(StarburstWavelengthNm(kStarburstWavelengths - 1), 700.0);
  int peak[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    double total = 0;
    for (int s = 0; s < kStarburstWavelengths; ++s) {
      EXPECT_GE(StarburstChannelWeight(c, s), 0.0);
      total += StarburstChannelWeight(c, s);
      if (StarburstChannelWeight(c, s) > StarburstChannelWeight(c, peak[c])) {
        peak[c] = s;
      }
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
  }
  EXPECT_GT(StarburstWavelengthNm(peak[0]), 600.0);
  EXPECT_NEAR(StarburstWavelengthNm(peak[1]), 550.0, 20.0);
  EXPECT_LT(StarburstWavelengthNm(peak[2]), 500.0);
}

TEST(Starburst, IsBlackAtTheRimAndClampsInputsOutOfRange) {
  const std::vector<uint8_t> rgb = Star({6, 0, 0}, 22.0);
  for (int x = 0; x < kSide; ++x) {
    EXPECT_EQ(rgb[x * 3 + 1], 0) << x;
  }
  const int middle = kSide / 2 * kSide;
  EXPECT_EQ(rgb[middle * 3 + 1], 0);  // along a spike, faded out at the rim
  EXPECT_EQ(rgb[(middle + kSide - 1) * 3 + 1], 0);
  EXPECT_GT(rgb[(middle + kSide / 2 + 40) * 3 + 1], 0);
  std::vector<uint8_t> clamped(kSide * kSide * 3), limit(kSide * kSide * 3);
  ASSERT_TRUE(ComputeStarburst({{6, 0, 0}, 7.0, NAN, -3.0}, clamped.data()));
  ASSERT_TRUE(ComputeStarburst({{6, 0, 0}, 1.0, 8.0, 1.0}, limit.data()));
  EXPECT_EQ(clamped, limit);
  ASSERT_TRUE(ComputeStarburst({{6, 0, 0}, 0.0, 8.0, 50.0}, clamped.data()));
  ASSERT_TRUE(ComputeStarburst({{6, 0, 0}, kStarburstSmallestOpening, 8.0, 50.0}, limit.data()));
  EXPECT_EQ(clamped, limit);
}

}  // namespace
