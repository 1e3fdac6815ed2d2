// The flare from a lens: its chain (sprites at the light, three sprites a
// ghost, culled below one 8-bit level, sized by the ghost's radius), the full
// stops of keys [ and ], the printed chain reading back, the capacity that a
// 32-surface lens needs, and the lens file watched while the demo runs.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "flare/flare_chain.h"
#include "flare/flare_file.h"
#include "flare/flare_textures.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/lens_meshes.h"
#include "flare/lens_watch.h"
#include "flare/soft_occlusion.h"
#include "optics/ghost_mesh.h"
#include "optics/ghosts.h"
#include "optics/lens_file.h"
#include "optics/paraxial.h"
#include "platform/platform_script.h"
#include "state/state.h"
#include "tests/optics/exact_ghosts.h"
#include "tests/support/lens_presets.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;
using trace::TraceSetup;

std::string LensPath(const std::string& name) { return LensPresetPath(name); }

// Where a traced ghost's light lands on average, y in mm: each kept ray's
// landing weighted by the flux it carries (its transmission; the grid's rays
// stand for equal entrance areas). Not the rays' plain mean (the trace's
// GhostStats::centre): rays that graze a face keep little light and can land
// far from the rest, and the plain mean follows them by up to 1.3 mm at 10
// degrees, where the light does not go.
double LightCentreY(const trace::GhostGrid& grid) {
  double flux = 0.0, moment = 0.0;
  for (const trace::TracedRay& ray : grid.rays) {
    if (ray.fate == trace::Fate::Kept) {
      flux += ray.transmission;
      moment += ray.transmission * ray.landing.y;
    }
  }
  return moment / flux;
}

// The area (mm^2) of a traced ghost's support on the image plane: the cells
// of a 400-side raster over its extent (and a tenth of it beyond) that its
// landed cells cover, each point once however a fold overlaps it.
double TracedSupportArea(const trace::GhostGrid& grid, const trace::GhostStats& traced) {
  const double* x = traced.extent;
  const double margin = 0.1 * std::max(x[1] - x[0], x[3] - x[2]);
  trace::ImageMask mask =
      trace::EmptyMask(x[0] - margin, x[1] + margin, x[2] - margin, x[3] + margin, 400);
  trace::MarkGrid(grid, &mask);
  return static_cast<double>(std::count(mask.on.begin(), mask.on.end(), 1)) * mask.cell * mask.cell;
}

// The radius (mm on the image plane) of the disc with the area that sprite
// `e` of the aperture texture covers, for a light `distance` world units away
// seen through a lens of focal length `efl`: the quad's half-width `scale` is
// scale * efl / distance mm on the image plane; the opening's furthest reach
// fills kApertureCornerShare of it, so the drawn opening is the iris's
// (from the tests' own iris, at the stop in use) scaled by that reach over
// the iris's extent.
double SpriteDiscRadius(const FlareElement& e, const trace::Iris& iris, double efl,
                        double distance) {
  const double extent = std::min(iris.housingRadius, iris.cornerRadius);
  const double reach = e.scale * efl / distance * kApertureCornerShare;
  return reach / extent * std::sqrt(trace::IrisArea(iris) / M_PI);
}

// The light's own image's radius (mm): a sun 0.53 degrees across.
double SunImageRadius(double efl) { return efl * std::tan(0.265 * M_PI / 180.0); }

// A ghost sprite of the chain: which ghost and channel, and the flux the
// program's own figures give it.
struct ChainSprite {
  int ghost, channel;
  double flux;
};

// The ghost sprites of the chain filled for tan theta `t`, in the chain's
// order: the ghosts in turn, red, green, blue, those the program leaves out
// skipped (its own figures say which, and what flux its mesh carries;
// nothing more is taken from them).
std::vector<ChainSprite> ChainSprites(const GhostFitSystem& fits, double t) {
  const GhostFrameInput input = {t, M_PI / 2.0, LensIris(), kDemoFocalPx / fits.efl[1]};
  static GhostMesh scratch;  // large: kept off the stack
  std::vector<ChainSprite> sprites;
  for (int ghost = 0; ghost < fits.count; ++ghost) {
    for (int c = 0; c < kLensChannels; ++c) {
      GhostFigures own{};
      ComputeGhostFigures(fits, ghost, c, input, &scratch, &own);
      const double light = LightImageHeight(fits, c, t);
      const double position = std::fabs(light) > 1e-9 ? 1.0 - own.centreY / light : 1.0;
      if (!own.empty && scratch.meanIrradiance * LensGhostGain() >= kFaintestIntensity &&
          std::fabs(position) <= 10.0) {
        sprites.push_back({ghost, c, own.flux});
      }
    }
  }
  return sprites;
}

class LensChainTest : public testing::Test {
 protected:
  void TearDown() override {
    StopUsingLens();
    g_FlareChain = BuiltInFlareChain();
  }
  static FlareChain& Chain() {
    static FlareChain chain;  // large: kept off the stack
    return chain;
  }
};

TEST(LensChainCapacity, HoldsTheLightsSpritesAndThreeForEachGhostOf32Surfaces) {
  EXPECT_EQ(kMaxGhosts, 465);
  EXPECT_EQ(kMaxFlareElements, 2 + 3 * 465);
}

TEST_F(LensChainTest, TheLightsSpritesComeFirstThenThreeColoursAGhostAtOneMinusM) {
  ASSERT_TRUE(UseLens(ReadLensPreset("double-gauss-50")));
  const int drawn = FillLensChain(0.03, 50.0f, &Chain());
  ASSERT_GT(drawn, 0);
  EXPECT_EQ(Chain().elements[0].texture, FlareTexture::BigGlow);
  EXPECT_EQ(Chain().elements[1].texture, FlareTexture::Starburst);
  EXPECT_LE(Chain().count, 2 + 3 * drawn);
  EXPECT_GT(Chain().count, 2 + drawn - 1);
  for (int i = 2; i < Chain().count; ++i) {
    const FlareElement& e = Chain().elements[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.texture, FlareTexture::Aperture);
    EXPECT_EQ(e.red + e.green + e.blue, 1.0f);  // one colour each
    EXPECT_GE(e.alpha, kFaintestIntensity);     // nothing below one 8-bit level
    EXPECT_LE(e.alpha, 1.0f);
    EXPECT_LE(std::fabs(e.position), 10.0f);
    EXPECT_GT(e.scale, 0.0f);
    EXPECT_LE(e.scale, 64.0f);
  }
  EXPECT_EQ(LensGhostCount(), 45);
}

// The chain against the exact trace (the tests' own, tests/optics): every
// ghost and channel of at least 1 % of the brightest's flux that the trace
// lights has its sprite at 1 - (its light's mean landing height) / (the
// light's image height), in its own colour. Ghosts whose fitted domain was
// cut back short of total reflection are left out: they keep less light; so
// are those fitted grazing it, whose light's mean is a few pixels off on a
// ghost wider than the view (10-6: 3 to 5 px on 1220), and those traced from
// their second reflection on (tailed), whose light runs out to thousands of
// pixels as it nears total reflection (10-9: 1 to 4 px on 6000).
TEST_F(LensChainTest, GhostsArePlacedWhereTheTraceLandsThem) {
  Lens lens = ReadLensPreset("double-gauss-50");
  lens.exposure = 1e6;  // every ghost drawn
  ASSERT_TRUE(UseLens(lens));
  const double tanTheta = 0.05;
  FillLensChain(tanTheta, 40.0f, &Chain());
  const std::vector<trace::Path> paths = trace::GhostPaths(lens);
  struct Traced {
    int channel;
    double position, flux;
    bool restricted;
  };
  const GhostFitSystem* fits = LensGhostFits();
  ASSERT_NE(fits, nullptr);
  // Ghosts whose domain was cut back, or split in two, or that are fitted
  // grazing total reflection or tailed, have their own figures.
  const auto restricted = [&](const trace::Path& path, int c) {
    for (int g = 0; g < fits->count; ++g) {
      if (fits->ghosts[g].second == path.back && fits->ghosts[g].first == path.front) {
        const GhostFitChannel& ch = fits->ghosts[g].channels[c];
        return ch.restricted[0] || ch.split[0] || ch.pieces[0].grazing || ch.tailed;
      }
    }
    return true;
  };
  std::vector<Traced> traced;
  double brightest = 0.0;
  for (int c = 0; c < kLensChannels; ++c) {
    const trace::TraceSetup setup = trace::ChannelSetup(lens, c, LensFNumber());
    const double lightHeight = trace::TraceFocus(lens, trace::kChannelNm[c]).efl * tanTheta;
    const double pupil = trace::FiguresOf(lens).pupilRadius;
    for (const trace::Path& path : paths) {
      const trace::GhostGrid grid = trace::TraceGhostGrid(setup, path, std::atan(tanTheta), 100);
      const trace::GhostStats stats = trace::StatsOf(grid, pupil);
      if (!stats.lit) continue;
      traced.push_back({c, 1.0 - LightCentreY(grid) / lightHeight, stats.flux, restricted(path, c)});
      brightest = std::max(brightest, stats.flux);
    }
  }
  // Within 1.5 pixels at the demo's scale (724.26 px per EFL) of the light's
  // image (the trace's grid of 100 x 100 rays is itself that coarse at edges).
  const double onePixel = 1.5 / (724.26 * tanTheta);
  int placed = 0, compared = 0;
  for (const Traced& t : traced) {
    if (t.flux < 0.01 * brightest || std::fabs(t.position) > 9.0 || t.restricted) continue;
    ++compared;
    for (int i = 2; i < Chain().count; ++i) {
      const FlareElement& e = Chain().elements[i];
      const float colour[kLensChannels] = {e.red, e.green, e.blue};
      if (colour[t.channel] == 1.0f && std::fabs(e.position - t.position) <= onePixel) {
        ++placed;
        break;
      }
    }
  }
  EXPECT_GE(compared, 15);
  EXPECT_EQ(placed, compared);
}

// The printed chain's sprites against the tests' own exact trace (which
// shares no code with the program), for the bright ghosts of the double-Gauss
// at 10 degrees: each green sprite at 1 - (the traced light's mean height,
// LightCentreY) over (the light's traced image height), its radius as drawn
// (SpriteDiscRadius) that of the disc of the traced support's area, its alpha
// the traced mean irradiance over that support times the gain. Only ghosts
// whose mesh carries the traced flux to 10 % are compared: the fits' own
// accuracy is tests/optics' to judge.
TEST_F(LensChainTest, PrintedSpritesMatchTheTracedGhosts) {
  const Lens lens = ReadLensPreset("double-gauss-50");
  ASSERT_TRUE(UseLens(lens));
  const GhostFitSystem* fits = LensGhostFits();
  ASSERT_NE(fits, nullptr);
  const double theta = 10.0 * M_PI / 180.0, t = std::tan(theta);
  const float distance = 40.0f;
  FillLensChain(t, distance, &Chain());

  const TraceSetup setup = trace::ChannelSetup(lens, trace::kGreenChannel, LensFNumber());
  const trace::LensFigures figures = trace::FiguresOf(lens);
  // The light's own image: the ray through the stop's centre, as the mean of a
  // bundle through the stop closed right down.
  const TraceSetup pinhole = trace::ChannelSetup(lens, trace::kGreenChannel, 16.0);
  const double light =
      trace::StatsOf(trace::TraceGhostGrid(pinhole, trace::kDirect, theta, 128), figures.pupilRadius).centre[1];
  const std::vector<ChainSprite> sprites = ChainSprites(*fits, t);
  ASSERT_EQ(kLensChainLeadElements + static_cast<int>(sprites.size()), Chain().count);
  int compared = 0;
  for (size_t k = 0; k < sprites.size(); ++k) {
    const FlareElement& e = Chain().elements[kLensChainLeadElements + k];
    const ChainSprite& sprite = sprites[k];
    if (sprite.channel != trace::kGreenChannel) {
      continue;
    }
    const trace::Path path = {fits->ghosts[sprite.ghost].second, fits->ghosts[sprite.ghost].first};
    const trace::GhostGrid grid = trace::TraceGhostGrid(setup, path, theta, 128);
    const trace::GhostStats traced = trace::StatsOf(grid, figures.pupilRadius);
    if (!traced.lit || traced.flux < 2e-6 || traced.rays < 2000 ||
        std::fabs(sprite.flux / traced.flux - 1.0) > 0.1) {
      continue;  // faint or small (the trace's figures are coarse), or fitted loosely
    }
    SCOPED_TRACE("ghost " + std::to_string(path.back) + "-" + std::to_string(path.front));
    const double area = TracedSupportArea(grid, traced);
    const double mean = traced.flux * M_PI * figures.pupilRadius * figures.pupilRadius / area;
    const double radius = SpriteDiscRadius(e, setup.iris, figures.efl, distance);
    EXPECT_NEAR(e.position, 1.0 - LightCentreY(grid) / light, 0.02);
    EXPECT_NEAR(radius / std::max(std::sqrt(area / M_PI), SunImageRadius(figures.efl)), 1.0, 0.1);
    if (e.alpha < 1.0f) {
      EXPECT_NEAR(e.alpha / (mean * LensGhostGain()), 1.0, 0.15);
    }
    EXPECT_EQ(e.green, 1.0f);
    ++compared;
  }
  EXPECT_GE(compared, 5);
}

// A ghost of a light on the axis as the tests' own trace finds it on a grid
// of `side` rays a side: whether any ray lands, how many, its flux and the
// radius (mm) of the disc of its support's area.
struct TracedSupport {
  bool lit;
  int rays;
  double flux, radius;
};
TracedSupport TraceSupport(const TraceSetup& setup, trace::Path path, int side, double pupil) {
  const trace::GhostGrid grid = trace::TraceGhostGrid(setup, path, 0.0, side);
  const trace::GhostStats stats = trace::StatsOf(grid, pupil);
  if (!stats.lit) {
    return {false, 0, 0.0, 0.0};
  }
  return {true, stats.rays, stats.flux, std::sqrt(TracedSupportArea(grid, stats) / M_PI)};
}

// The chain for a light on the axis at the stop in use (every ghost
// centred), against the tests' own trace: each green sprite of a ghost fitted
// over its whole domain, larger than the light's own image, whose mesh
// carries the traced flux to 10 %, has the radius of the disc of its traced
// support's area, to 10 %. Returns the median of those sprites' disc areas.
double TracedSpritesMedianArea(const Lens& lens, FlareChain* chain) {
  const double distance = 50.0;
  FillLensChain(0.0, static_cast<float>(distance), chain);
  const GhostFitSystem* fits = LensGhostFits();
  const std::vector<ChainSprite> sprites = ChainSprites(*fits, 0.0);
  if (kLensChainLeadElements + static_cast<int>(sprites.size()) != chain->count) {
    ADD_FAILURE() << sprites.size() << " ghost sprites expected, " << chain->count << " in the chain";
    return 0.0;
  }
  const trace::LensFigures figures = trace::FiguresOf(lens);
  const TraceSetup setup = trace::ChannelSetup(lens, trace::kGreenChannel, LensFNumber());
  std::vector<double> areas;
  for (size_t k = 0; k < sprites.size(); ++k) {
    const ChainSprite& sprite = sprites[k];
    const FlareElement& e = chain->elements[kLensChainLeadElements + k];
    const double radius = SpriteDiscRadius(e, setup.iris, figures.efl, distance);
    if (sprite.channel != trace::kGreenChannel ||
        fits->ghosts[sprite.ghost].channels[sprite.channel].restricted[0] ||
        radius < 1.05 * SunImageRadius(figures.efl) || e.scale >= 64.0f) {
      continue;  // held to the light's image or to a flare file's largest scale
    }
    const trace::Path path = {fits->ghosts[sprite.ghost].second, fits->ghosts[sprite.ghost].first};
    // The trace's grid loses the half cell at the entrance's edge, and where a
    // ghost's edge is magnified (6-2 wide open: 4.38 mm at 128 rays a side,
    // 4.59 mm at 512) a band of its image with it: a coarse trace that
    // disagrees is refined before it is believed.
    TracedSupport traced = TraceSupport(setup, path, 128, figures.pupilRadius);
    if (traced.lit && std::fabs(radius / traced.radius - 1.0) > 0.1) {
      traced = TraceSupport(setup, path, 384, figures.pupilRadius);
    }
    if (!traced.lit || traced.rays < 1000 || std::fabs(sprite.flux / traced.flux - 1.0) > 0.1) {
      continue;  // small (the trace's figures are coarse), or fitted loosely
    }
    SCOPED_TRACE("ghost " + std::to_string(path.back) + "-" + std::to_string(path.front));
    EXPECT_NEAR(radius / traced.radius, 1.0, 0.1);
    areas.push_back(M_PI * radius * radius);
  }
  EXPECT_GE(areas.size(), 10u);
  std::sort(areas.begin(), areas.end());
  return areas.empty() ? 0.0 : areas[areas.size() / 2];
}

// Each stop from f/2 to f/22 on the axis (every ghost centred): every
// green sprite of a ghost fitted over its whole domain, larger than the
// light's own image, has the radius of the disc of its traced support's area
// at that stop (TracedSpritesMedianArea); and from f/2.8 on the typical
// sprite's area halves with each stop, as the stop's image does (paraxially
// every area halves; the ghosts' spherical aberration makes the larger ones
// shrink faster or slower). Wide open most ghosts are cut by other rims than
// the stop, and the trace keeps them their size at f/2.8 (1-0, 2-0, 4-0, 7-2
// among them): the first stop halves the stop's area, not the typical ghost's.
TEST_F(LensChainTest, EachStopHalvesTheGhostsAreaAndTheStopsEndAtTheLensLimits) {
  Lens lens = ReadLensPreset("double-gauss-50");
  lens.exposure = 1e6;  // every ghost drawn, at every stop
  ASSERT_TRUE(UseLens(lens));
  EXPECT_STREQ(LensFNumberLabel(), "2.0");  // f/2.03 wide open
  EXPECT_DOUBLE_EQ(LensFNumber(), FullApertureFNumber(lens));
  OpenUpLens();  // already wide open
  EXPECT_DOUBLE_EQ(LensFNumber(), FullApertureFNumber(lens));
  TracedSpritesMedianArea(lens, &Chain());
  StopDownLens();
  EXPECT_STREQ(LensFNumberLabel(), "2.8");
  EXPECT_NEAR(LensFNumber(), 2.0 * std::sqrt(2.0), 1e-12);
  double before = TracedSpritesMedianArea(lens, &Chain());
  for (const char* label : {"4", "5.6", "8", "11", "16", "22"}) {
    SCOPED_TRACE(label);
    const double fnumber = LensFNumber();
    StopDownLens();
    EXPECT_STREQ(LensFNumberLabel(), label);
    EXPECT_NEAR(LensFNumber() / fnumber, std::sqrt(2.0), 1e-12);
    const double after = TracedSpritesMedianArea(lens, &Chain());
    EXPECT_GT(after / before, 0.35);
    EXPECT_LT(after / before, 0.7);
    before = after;
  }
  StopDownLens();  // already at f/22
  EXPECT_STREQ(LensFNumberLabel(), "22");
  EXPECT_NEAR(LensFNumber(), std::pow(std::sqrt(2.0), 9), 1e-12);
  for (int i = 0; i < 20; ++i) {
    OpenUpLens();
  }
  EXPECT_STREQ(LensFNumberLabel(), "2.0");
  EXPECT_DOUBLE_EQ(LensFNumber(), FullApertureFNumber(lens));
}

// The aperture and star textures' inputs follow the lens's blades and each
// stop, without a window (their pictures are made from them when first drawn),
// for every preset (each wider than f/11), the star's scale the lens's focal
// length at 550 nm as the tests' own exact trace finds it.
TEST_F(LensChainTest, TheStopFollowsTheFileAndTheApertureTexturesFollowEachChange) {
  for (const std::string& preset : LensPresetNames()) {
    SCOPED_TRACE(preset);
    Lens lens = ReadLensPreset(preset);
    lens.fnumber = 11.0;
    lens.blades = 7;
    lens.roundness = 0.25;
    ASSERT_TRUE(UseLens(lens));
    ASSERT_LT(FullApertureFNumber(lens), 11.0);
    const trace::TracedFocus d = trace::TraceFocus(lens, 587.6);  // the full aperture's, at the d line
    EXPECT_NEAR(FullApertureFNumber(lens), d.efl / (2.0 * d.pupilRadius), 1e-3);
    EXPECT_STREQ(LensFNumberLabel(), "11");
    EXPECT_EQ(g_FlareAperture.blades, 7);
    EXPECT_EQ(g_FlareAperture.roundness, 0.25);
    EXPECT_DOUBLE_EQ(g_FlareApertureOpening, FullApertureFNumber(lens) / std::pow(2.0, 3.5));
    EXPECT_NEAR(g_FlareFocalLengthMm, trace::TraceFocus(lens, 550.0).efl, 0.01);
    StopDownLens();
    EXPECT_DOUBLE_EQ(g_FlareApertureOpening, FullApertureFNumber(lens) / 16.0);
    EXPECT_DOUBLE_EQ(g_FlareFNumber, 16.0);
  }
}

// An f-number given (--fnumber) is used as given, never wider than the full
// aperture (f/2.03); the keys then go to the marked stop past it either way.
TEST_F(LensChainTest, AGivenFNumberIsUsedAsGivenAndTheKeysStepToTheMarkedStopsPastIt) {
  const Lens lens = ReadLensPreset("double-gauss-50");
  ASSERT_TRUE(UseLens(lens));
  const double full = FullApertureFNumber(lens);
  struct Case {
    double given;
    double used;
    const char* label;
    const char* slower;  // after [ from there
    const char* faster;  // after ] from there
  };
  const Case cases[] = {
      {3.2, 3.2, "3.2", "4", "2.8"},
      {1.0, full, "2.0", "2.8", "2.0"},
      {2.5, 2.5, "2.5", "2.8", "2.0"},
      {30.0, 30.0, "30.0", "30.0", "22"},
      {5.0, 5.0, "5.0", "5.6", "4"},
      {5.6, 5.6, "5.6", "8", "4"},  // the number marked, not the step's 5.657
      {8.0, 8.0, "8", "11", "5.6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    SetLensFNumber(c.given);
    EXPECT_DOUBLE_EQ(LensFNumber(), c.used);
    EXPECT_STREQ(LensFNumberLabel(), c.label);
    StopDownLens();
    EXPECT_STREQ(LensFNumberLabel(), c.slower);
    SetLensFNumber(c.given);
    OpenUpLens();
    EXPECT_STREQ(LensFNumberLabel(), c.faster);
  }
  // Asked for before the lens is put in use, once: the next lens starts there.
  WantLensFNumber(6.3);
  ASSERT_TRUE(UseLens(lens));
  EXPECT_DOUBLE_EQ(LensFNumber(), 6.3);
  ASSERT_TRUE(UseLens(lens));
  EXPECT_STREQ(LensFNumberLabel(), "2.0");  // the file's own again
}

TEST_F(LensChainTest, WithoutALensKeysAndRefreshChangeNothing) {
  EXPECT_FALSE(LensInUse());
  StopDownLens();
  OpenUpLens();
  Camera camera;
  camera.m_LightSourcePos.z = -50.0f;
  camera.m_DirectionVector.z = -1.0f;
  RefreshLensChain(camera);
  EXPECT_TRUE(g_FlareChain == BuiltInFlareChain());
  EXPECT_EQ(LensGhostCount(), 0);
}

// With the ghosts fitted they are meshes, drawn by the flare's pass: the
// refreshed chain holds the light's own sprites only.
TEST_F(LensChainTest, RefreshLeavesTheFittedGhostsToTheMeshes) {
  ASSERT_TRUE(UseLens(ReadLensPreset("cooke-triplet")));
  ASSERT_NE(LensGhostFits(), nullptr);
  Camera camera;
  camera.m_DirectionVector.z = -1.0f;
  camera.m_LightSourcePos.x = 50.0f * 0.08f;  // tan theta 0.08, 50 away along the line of sight
  camera.m_LightSourcePos.z = -50.0f;
  RefreshLensChain(camera);
  EXPECT_EQ(g_FlareChain.count, kLensChainLeadElements);
  EXPECT_EQ(g_FlareChain.elements[0].texture, FlareTexture::BigGlow);
  EXPECT_EQ(g_FlareChain.elements[1].texture, FlareTexture::Starburst);
}

TEST_F(LensChainTest, EveryPresetsPrintedChainReadsBackWithinAFlareFilesLimits) {
  for (const std::string& preset : LensPresetNames()) {
    SCOPED_TRACE(preset);
    ASSERT_TRUE(UseLens(ReadLensPreset(preset)));
    FillLensChain(kPrintedLightTan, kLensLightDistance, &Chain());
    const std::string text = FormatFlareChain(Chain());
    EXPECT_LE(text.size(), static_cast<size_t>(kMaxFlareFileBytes));
    static FlareChain read;
    std::string error;
    ASSERT_TRUE(ParseFlareText(text, "printed", &read, &error)) << error;
    EXPECT_TRUE(read == Chain());
    EXPECT_GT(Chain().count, 2);
  }
}

// 14 weak singlets, a cemented doublet and the stop: 31 refracting surfaces.
Lens ThirtyTwoSurfaces() {
  Lens lens{};
  std::snprintf(lens.name, sizeof lens.name, "thirty-two");
  auto add = [&lens](double radius, double thickness, double ior, bool stop) {
    lens.surfaces[lens.count++] = {radius, thickness, ior, 0.0, 12.0, stop, lens.count + 1};
  };
  for (int i = 0; i < 14; ++i) {
    add(400.0, 1.0, 1.5, false);
    add(-400.0, 0.5, 1.0, false);
    if (i == 6) {
      add(0.0, 0.5, 1.0, true);
    }
  }
  add(300.0, 1.0, 1.6, false);
  add(-300.0, 1.0, 1.5, false);
  add(-300.0, 1.0, 1.0, false);
  lens.fnumber = 4.0;
  lens.exposure = 1e9;  // every ghost bright enough to draw
  return lens;
}

TEST_F(LensChainTest, AThirtyTwoSurfaceLensFillsNoMoreThanTheCapacity) {
  const Lens lens = ThirtyTwoSurfaces();
  ASSERT_EQ(lens.count, kMaxLensSurfaces);
  ASSERT_TRUE(UseLens(lens));
  EXPECT_EQ(LensGhostCount(), 465);
  const int drawn = FillLensChain(0.001, 50.0f, &Chain());
  EXPECT_GT(drawn, 400);
  EXPECT_LE(Chain().count, kMaxFlareElements);
}

// ---- Watching ------------------------------------------------------------------

class LensWatchTest : public LensChainTest {
 protected:
  void SetUp() override {
    LensChainTest::SetUp();
    ScriptedPlatform().milliseconds = [this] { return m_Now; };
    g_LensFileMessage[0] = '\0';
    WatchLensFile(m_File);
  }
  void TearDown() override {
    StopWatchingLensFile();
    g_LensFileMessage[0] = '\0';
    ScriptedPlatform() = PlatformScript{};
    LensChainTest::TearDown();
  }
  void Write(const std::string& text) {
    std::ofstream(m_File, std::ios::trunc) << text;
    fs::last_write_time(m_File, fs::last_write_time(m_File) + std::chrono::seconds(++m_Writes));
  }
  void PollAt(uint32_t now) {
    m_Now = now;
    PollLensFile();
  }
  static std::string Preset(const std::string& name) {
    std::ifstream file(LensPath(name));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  ScratchFolder m_Folder{"glarescope-lens-watch"};
  std::string m_File = m_Folder.file("lens.toml");
  uint32_t m_Now = 1000;
  int m_Writes = 0;
};

TEST_F(LensWatchTest, ASavedLensIsPutInUseAndABrokenOrGoneOneKeepsIt) {
  Write(Preset("cooke-triplet"));
  PollAt(1000);
  ASSERT_TRUE(LensInUse());
  EXPECT_EQ(LensGhostCount(), 15);
  // The preset's own comment gives these figures, worked from its table.
  EXPECT_STREQ(g_LensFileMessage, "loaded lens.toml: EFL 50.02 mm, BFD 42.44 mm, f/5.00, 15 ghosts");
  Write(Preset("double-gauss-50"));
  PollAt(1499);  // within the interval: not looked at
  EXPECT_EQ(LensGhostCount(), 15);
  PollAt(1500);
  EXPECT_EQ(LensGhostCount(), 45);
  Write("name = \"broken\"\n[[surface]]\nradius = \"flat\"\n");
  PollAt(2000);
  EXPECT_EQ(LensGhostCount(), 45);
  EXPECT_STREQ(LensName(), "Double-Gauss 50 mm f/2");
  EXPECT_EQ(std::strncmp(g_LensFileMessage, "lens.toml:", 10), 0) << g_LensFileMessage;
  fs::remove(m_File);
  PollAt(3000);
  EXPECT_EQ(LensGhostCount(), 45);
  EXPECT_NE(std::strstr(g_LensFileMessage, "lens.toml:0: has gone"), nullptr) << g_LensFileMessage;
  Write(Preset("cooke-triplet"));  // a good file replaces the problem with its numbers
  PollAt(4000);
  EXPECT_EQ(LensGhostCount(), 15);
  EXPECT_EQ(std::strncmp(g_LensFileMessage, "loaded lens.toml: EFL 50.02 mm", 30), 0)
      << g_LensFileMessage;
}

// A plano-convex singlet behind its stop: EFL = R / (n - 1) = 100 mm (the flat
// back adds no power), BFD = EFL - t / n = 100 - 5 / 1.5, and the stop is its
// own entrance pupil, 10 mm across: f/10. Its two faces make one ghost.
TEST_F(LensWatchTest, AGoodReadSaysTheLensNumbersOnStandardErrorAndTheOverlay) {
  Write("name = \"singlet\"\n[aperture]\nfnumber = 10.0\n"
        "[[surface]]\nradius = 0.0\nthickness = 1.0\nior = 1.0\ndiameter = 10.0\nstop = true\n"
        "[[surface]]\nradius = 50.0\nthickness = 5.0\nior = 1.5\ndiameter = 20.0\n"
        "[[surface]]\nradius = 0.0\nthickness = 0.0\nior = 1.0\ndiameter = 20.0\n");
  testing::internal::CaptureStderr();
  PollAt(1000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "glarescope: loaded " + m_File + ": EFL 100.00 mm, BFD 96.67 mm, f/10.00, 1 ghost\n");
  EXPECT_STREQ(g_LensFileMessage, "loaded lens.toml: EFL 100.00 mm, BFD 96.67 mm, f/10.00, 1 ghost");
}

TEST_F(LensWatchTest, ABadLensAtStartLeavesTheBuiltInChainAndNoLens) {
  Write("name = \"no surfaces\"\n");
  PollAt(1000);
  EXPECT_FALSE(LensInUse());
  EXPECT_NE(g_LensFileMessage[0], '\0');
  EXPECT_TRUE(g_FlareChain == BuiltInFlareChain());
}

}  // namespace
