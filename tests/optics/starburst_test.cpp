// The diffraction star: its spikes, its energy and its size with the stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "optics/starburst.h"

namespace {

constexpr int kSide = kStarburstSide;
constexpr int kBins = 720;

std::vector<uint8_t> Star(const ApertureShape& shape, double opening) {
  std::vector<uint8_t> rgb(kSide * kSide * 3);
  EXPECT_TRUE(ComputeStarburst(shape, opening, rgb.data()));
  return rgb;
}

// The mean of `value` (kSide^2 values, row 0 at the bottom) in each
// half-degree of direction, over the texels between two radii; smoothed over
// three bins.
std::vector<double> AngularProfile(const std::vector<double>& value, double inner, double outer) {
  std::vector<double> sum(kBins, 0.0), count(kBins, 0.0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double dx = x - kSide / 2, dy = y - kSide / 2, r = std::hypot(dx, dy);
      if (r < inner || r > outer) {
        continue;
      }
      const double turn = std::atan2(dy, dx) / (2 * M_PI) + 0.5;
      const int bin = static_cast<int>(turn * kBins) % kBins;
      sum[bin] += value[y * kSide + x];
      count[bin] += 1;
    }
  }
  std::vector<double> profile(kBins);
  for (int i = 0; i < kBins; ++i) {
    double s = 0, n = 0;
    for (int d = -1; d <= 1; ++d) {
      const int j = (i + d + kBins) % kBins;
      s += sum[j];
      n += count[j];
    }
    profile[i] = n > 0 ? s / n : 0;
  }
  return profile;
}

// The last pattern's power in decades of its own peak, as a logarithmic tone
// curve shows it: the spikes stand out over the rings, the core does not
// outweigh them.
std::vector<double> PowerProfile(double inner, double outer) {
  const float* power = StarburstPower();
  const float peak = power[kSide / 2 * kSide + kSide / 2];
  std::vector<double> decades(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    decades[i] = std::log10(std::max(power[i] / peak, 1e-12f));
  }
  return AngularProfile(decades, inner, outer);
}

// Spikes: the runs of directions brighter than the profile's middle level.
int CountSpikes(const std::vector<double>& profile) {
  double low = profile[0], high = profile[0];
  for (double v : profile) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  const double middle = (low + high) / 2;
  int rises = 0;
  for (int i = 0; i < kBins; ++i) {
    rises += profile[(i + kBins - 1) % kBins] <= middle && profile[i] > middle;
  }
  return rises;
}

struct SpikeCase {
  int blades;
  int spikes;
};

// An even number of straight edges pairs up into as many spikes, an odd one doubles.
TEST(Starburst, HasTwiceTheBladesInSpikesWhenOddAndAsManyWhenEven) {
  for (const SpikeCase& c : {SpikeCase{5, 10}, SpikeCase{6, 6}, SpikeCase{7, 14}, SpikeCase{8, 8}}) {
    for (double rotation : {0.0, 10.0}) {
      SCOPED_TRACE(testing::Message() << c.blades << " blades turned " << rotation);
      Star({c.blades, 0, rotation}, 0.25);
      EXPECT_EQ(CountSpikes(PowerProfile(20, 60)), c.spikes);
    }
  }
}

// How much the profile varies with direction, in decades.
double Spread(const std::vector<double>& profile) {
  return *std::max_element(profile.begin(), profile.end()) -
         *std::min_element(profile.begin(), profile.end());
}

// What direction it keeps is the square grid's: texels fall unevenly into the bins.
TEST(Starburst, ARoundApertureHasNoSpikes) {
  Star({0, 0, 0}, 0.25);
  const double round = Spread(PowerProfile(20, 60));
  Star({6, 0, 0}, 0.25);
  const double hexagon = Spread(PowerProfile(20, 60));
  EXPECT_LT(round, hexagon / 3) << round << " against " << hexagon;
}

// Parseval: sum |a|^2 = sum |F|^2 / N^2 for the unnormalised transform.
TEST(Starburst, KeepsTheAperturesEnergyInItsPattern) {
  for (const ApertureShape& shape : {ApertureShape{0, 0, 0}, ApertureShape{5, 0, 0},
                                     ApertureShape{9, 0.4, 30}}) {
    for (double opening : {1.0, 0.3}) {
      Star(shape, opening);
      double aperture = 0, pattern = 0;
      for (int i = 0; i < kSide * kSide; ++i) {
        aperture += static_cast<double>(StarburstApertureGrid()[i]) * StarburstApertureGrid()[i];
        pattern += StarburstPower()[i];
      }
      EXPECT_GT(aperture, 100.0);
      EXPECT_NEAR(pattern / (kSide * kSide), aperture, 1e-4 * aperture)
          << shape.blades << " blades, opening " << opening;
    }
  }
}

// The number of the last pattern's cells whose power passes half of its peak.
int CellsAboveHalfPeak() {
  const float* power = StarburstPower();
  const float half = power[kSide / 2 * kSide + kSide / 2] / 2;
  return static_cast<int>(std::count_if(power, power + kSide * kSide, [half](float p) { return p > half; }));
}

// The pattern scales inversely with the aperture: one stop (1/sqrt 2 of the
// diameter) doubles its area, so about twice the cells pass half of its peak.
TEST(Starburst, GrowsAsTheApertureCloses) {
  const ApertureShape hexagon = {6, 0, 0};
  Star(hexagon, 0.125);
  const int wide = CellsAboveHalfPeak();
  Star(hexagon, 0.125 / std::sqrt(2.0));
  const int stopped = CellsAboveHalfPeak();
  EXPECT_GT(wide, 50);
  EXPECT_NEAR(static_cast<double>(stopped) / wide, 2.0, 0.25);
}

int SaturatedTexels(const std::vector<uint8_t>& rgb) {
  int saturated = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    saturated += rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255;
  }
  return saturated;
}

// One tone curve for every stop, the light's power fixed: stopping down from
// f/2 to f/16 widens the pattern eight times but lowers its peak 64 times, so
// the burnt-out core does not grow with it (it would, 64 times in area, were
// each pattern scaled to its own peak).
TEST(Starburst, KeepsItsBurntOutCoreSmallWhenStoppedDown) {
  const ApertureShape hexagon = {6, 0, 0};
  const int wide = SaturatedTexels(Star(hexagon, 1.0));
  const int stopped = SaturatedTexels(Star(hexagon, 1.0 / 8));
  EXPECT_GT(wide, 0) << "the light burns out at full aperture";
  EXPECT_LE(stopped, wide);
}

// Red is drawn larger than blue: its pattern reaches further out.
TEST(Starburst, DrawsRedWiderThanBlue) {
  const std::vector<uint8_t> rgb = Star({6, 0, 0}, 0.25);
  long red = 0, blue = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    red += rgb[i] > 0;
    blue += rgb[i + 2] > 0;
  }
  EXPECT_GT(red, blue);
}

// The lit texel furthest from the centre, in texels.
double Reach(const std::vector<uint8_t>& rgb) {
  double reach = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const uint8_t* t = &rgb[(y * kSide + x) * 3];
      if (t[0] + t[1] + t[2] > 0) {
        reach = std::max(reach, std::hypot(x - kSide / 2, y - kSide / 2));
      }
    }
  }
  return reach;
}

// From full aperture to 16 times narrower (a fast lens's f/1.4 to f/22), for
// blade counts whose spikes lie along the grid's axes and between them: the
// star fades out by itself well inside its square (the rim's fade, over the
// outer 15 %, never cuts a lit pattern); the spikes reach further stopped down.
TEST(Starburst, FadesOutInsideItsSquareAtEveryStop) {
  for (const ApertureShape& shape : {ApertureShape{6, 0, 0}, ApertureShape{5, 0, 0},
                                     ApertureShape{8, 0, 22.5}, ApertureShape{0, 0, 0}}) {
    double reach = 0;
    for (int stop = 0; stop <= 8; ++stop) {
      const double opening = std::pow(0.5, 0.5 * stop);
      SCOPED_TRACE(testing::Message() << shape.blades << " blades, opening " << opening);
      const double r = Reach(Star(shape, opening));
      EXPECT_LT(r, 0.8 * kSide / 2);
      if (stop == 0) {
        reach = r;
      }
      if (stop == 6) {
        EXPECT_GT(r, 1.2 * reach) << "f/16 against f/2";
      }
    }
  }
}

TEST(Starburst, IsBlackAtTheRimAndClampsAnOpeningOutOfRange) {
  const std::vector<uint8_t> rgb = Star({6, 0, 0}, 1.0);
  for (int x = 0; x < kSide; ++x) {
    EXPECT_EQ(rgb[x * 3 + 1], 0) << x;
  }
  EXPECT_EQ(Star({6, 0, 0}, 7.0), rgb);
  EXPECT_EQ(Star({6, 0, 0}, NAN), rgb);
  EXPECT_EQ(Star({6, 0, 0}, 0.0), Star({6, 0, 0}, kStarburstSmallestOpening));
}

}  // namespace
