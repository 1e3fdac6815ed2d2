// The diffraction star: its spikes, its energy and its size with the stop.
#include <gtest/gtest.h>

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

// The mean brightness (red + green + blue) in each half-degree of direction,
// over the texels between two radii; smoothed over three bins.
std::vector<double> AngularProfile(const std::vector<uint8_t>& rgb, double inner, double outer) {
  std::vector<double> sum(kBins, 0.0), count(kBins, 0.0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double dx = x - kSide / 2, dy = y - kSide / 2, r = std::hypot(dx, dy);
      if (r < inner || r > outer) {
        continue;
      }
      const double turn = std::atan2(dy, dx) / (2 * M_PI) + 0.5;
      const int bin = static_cast<int>(turn * kBins) % kBins;
      const uint8_t* t = &rgb[(y * kSide + x) * 3];
      sum[bin] += t[0] + t[1] + t[2];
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
      const std::vector<uint8_t> rgb = Star({c.blades, 0, rotation}, 0.5);
      EXPECT_EQ(CountSpikes(AngularProfile(rgb, 30, 90)), c.spikes);
    }
  }
}

// How much the profile varies with direction, as a share of its highest level.
double Modulation(const std::vector<double>& profile) {
  double low = profile[0], high = profile[0];
  for (double v : profile) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  return (high - low) / high;
}

// What direction it keeps is the square grid's: texels fall unevenly into the bins.
TEST(Starburst, ARoundApertureHasNoSpikes) {
  const double round = Modulation(AngularProfile(Star({0, 0, 0}, 0.5), 30, 90));
  const double hexagon = Modulation(AngularProfile(Star({6, 0, 0}, 0.5), 30, 90));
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

// The number of texels whose brightness passes half of full.
int BrightTexels(const std::vector<uint8_t>& rgb) {
  int bright = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    bright += rgb[i] + rgb[i + 1] + rgb[i + 2] > 3 * 128;
  }
  return bright;
}

// The pattern scales inversely with the aperture: one stop (1/sqrt 2 of the
// diameter) doubles its area, so about twice the texels pass a level.
TEST(Starburst, GrowsAsTheApertureCloses) {
  const ApertureShape hexagon = {6, 0, 0};
  const int wide = BrightTexels(Star(hexagon, 0.5));
  const int stopped = BrightTexels(Star(hexagon, 0.5 / std::sqrt(2.0)));
  EXPECT_GT(wide, 50);
  EXPECT_NEAR(static_cast<double>(stopped) / wide, 2.0, 0.25);
  // Red is drawn larger than blue: its rings reach further out.
  const std::vector<uint8_t> rgb = Star(hexagon, 0.5);
  long red = 0, blue = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    red += rgb[i];
    blue += rgb[i + 2];
  }
  EXPECT_GT(red, blue);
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
