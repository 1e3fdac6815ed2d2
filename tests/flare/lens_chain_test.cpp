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

#include "camera/camera.h"
#include "flare/flare_chain.h"
#include "flare/flare_file.h"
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

Lens ReadPreset(const std::string& name) {
  Lens lens{};
  char message[256];
  EXPECT_TRUE(ReadLensFile(LensPath(name).c_str(), &lens, message, sizeof message)) << message;
  return lens;
}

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
  ASSERT_TRUE(UseLens(ReadPreset("double-gauss-50")));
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
// cut back short of total reflection are left out: they keep less light.
TEST_F(LensChainTest, GhostsArePlacedWhereTheTraceLandsThem) {
  Lens lens = ReadPreset("double-gauss-50");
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
  const auto restricted = [&](const trace::Path& path, int c) {
    for (int g = 0; g < fits->count; ++g) {
      if (fits->ghosts[g].second == path.back && fits->ghosts[g].first == path.front) {
        return fits->ghosts[g].channels[c].restricted;
      }
    }
    return true;
  };
  std::vector<Traced> traced;
  double brightest = 0.0;
  for (int c = 0; c < kLensChannels; ++c) {
    const trace::TraceSetup setup = trace::ChannelSetup(lens, c, LensFNumber());
    const double lightHeight = FocusOf(lens, kChannelWavelengthNm[c]).efl * tanTheta;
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
// LightCentreY) over (the light's traced image height), its radius that of
// the disc of the traced support's area, its alpha the traced mean
// irradiance over that support times the gain. Only ghosts whose mesh carries the traced flux to
// 10 % are compared: the fits' own accuracy is tests/optics' to judge.
TEST_F(LensChainTest, PrintedSpritesMatchTheTracedGhosts) {
  const Lens lens = ReadPreset("double-gauss-50");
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
  // The chain's order: the ghosts in turn, red, green, blue, those the
  // program leaves out skipped (its own figures say which, nothing more).
  const GhostFrameInput input = {t, M_PI / 2.0, LensIris(), kDemoFocalPx / fits->efl[1]};
  static GhostMesh scratch;
  int element = kLensChainLeadElements, compared = 0;
  for (int ghost = 0; ghost < fits->count; ++ghost) {
    for (int c = 0; c < kLensChannels; ++c) {
      GhostFigures own{};
      ComputeGhostFigures(*fits, ghost, c, input, &scratch, &own);
      const double position = 1.0 - own.centreY / LightImageHeight(*fits, c, t);
      if (own.empty || scratch.meanIrradiance * LensGhostGain() < kFaintestIntensity ||
          std::fabs(position) > 10.0) {
        continue;
      }
      ASSERT_LT(element, Chain().count);
      const FlareElement& e = Chain().elements[element++];
      if (c != trace::kGreenChannel) {
        continue;
      }
      const trace::Path path = {fits->ghosts[ghost].second, fits->ghosts[ghost].first};
      const trace::GhostGrid grid = trace::TraceGhostGrid(setup, path, theta, 128);
      const trace::GhostStats traced = trace::StatsOf(grid, figures.pupilRadius);
      if (!traced.lit || traced.flux < 2e-6 || traced.rays < 2000 ||
          std::fabs(own.flux / traced.flux - 1.0) > 0.1) {
        continue;  // faint or small (the trace's figures are coarse), or fitted loosely
      }
      SCOPED_TRACE("ghost " + std::to_string(path.back) + "-" + std::to_string(path.front));
      const double span = std::max(traced.extent[1] - traced.extent[0], traced.extent[3] - traced.extent[2]);
      trace::ImageMask mask = trace::EmptyMask(traced.extent[0] - 0.1 * span, traced.extent[1] + 0.1 * span,
                                               traced.extent[2] - 0.1 * span, traced.extent[3] + 0.1 * span, 400);
      trace::MarkGrid(grid, &mask);
      const double area =
          static_cast<double>(std::count(mask.on.begin(), mask.on.end(), 1)) * mask.cell * mask.cell;
      const double radius = std::sqrt(area / M_PI);
      const double mean = traced.flux * M_PI * figures.pupilRadius * figures.pupilRadius / area;
      const double spriteRadius = e.scale / (distance / fits->efl[c] * LensGhostDiscToQuad());
      EXPECT_NEAR(e.position, 1.0 - LightCentreY(grid) / light, 0.02);
      EXPECT_NEAR(spriteRadius / std::max(radius, LensSunImageRadius()), 1.0, 0.1);
      if (e.alpha < 1.0f) {
        EXPECT_NEAR(e.alpha / (mean * LensGhostGain()), 1.0, 0.15);
      }
      EXPECT_EQ(e.green, 1.0f);
      ++compared;
    }
  }
  EXPECT_EQ(element, Chain().count);
  EXPECT_GE(compared, 5);
}

// Sprites of ghosts larger than the sun's image, as the half-widths' squares;
// 0 for those held to the sun's image or to a flare file's largest scale.
std::vector<double> GhostAreas(const FlareChain& chain, double sunScale) {
  std::vector<double> areas;
  for (int i = 2; i < chain.count; ++i) {
    const double scale = chain.elements[i].scale;
    areas.push_back(scale > sunScale && scale < 64.0 ? scale * scale : 0.0);
  }
  return areas;
}

// The median of the areas above 0.
double MedianArea(std::vector<double> areas) {
  areas.erase(std::remove(areas.begin(), areas.end(), 0.0), areas.end());
  std::sort(areas.begin(), areas.end());
  return areas.empty() ? 0.0 : areas[areas.size() / 2];
}

TEST_F(LensChainTest, EachStopHalvesTheGhostsAreaAndTheStopsEndAtTheLensLimits) {
  Lens lens = ReadPreset("double-gauss-50");
  lens.exposure = 1e6;  // every ghost drawn, at every stop
  ASSERT_TRUE(UseLens(lens));
  EXPECT_STREQ(LensFNumberLabel(), "2.0");  // f/2.03 wide open
  EXPECT_DOUBLE_EQ(LensFNumber(), FullApertureFNumber(lens));
  OpenUpLens();  // already wide open
  EXPECT_DOUBLE_EQ(LensFNumber(), FullApertureFNumber(lens));
  const double sunScale = 0.2326 * 50.0 / 50.36 * LensGhostDiscToQuad() * 1.01;
  const char* const labels[] = {"2.8", "4", "5.6", "8", "11", "16", "22"};
  StopDownLens();
  FillLensChain(0.0, 50.0f, &Chain());  // on the axis, where every disc is centred
  std::vector<double> before = GhostAreas(Chain(), sunScale);
  for (const char* label : labels) {
    SCOPED_TRACE(label);
    EXPECT_STREQ(LensFNumberLabel(), label);
    if (std::strcmp(label, "22") == 0) {
      break;
    }
    const double fnumber = LensFNumber();
    StopDownLens();
    EXPECT_NEAR(LensFNumber() / fnumber, std::sqrt(2.0), 1e-12);
    FillLensChain(0.0, 50.0f, &Chain());  // on the axis, where every disc is centred
    const std::vector<double> after = GhostAreas(Chain(), sunScale);
    // Paraxially every area halves; the ghosts' aberrations (spherical, for
    // a light on the axis) make the larger ones shrink faster or slower, and
    // wide open a ghost may leave the chain's range: the typical one halves.
    const double ratio = MedianArea(after) / MedianArea(before);
    EXPECT_GT(ratio, 0.35);
    EXPECT_LT(ratio, 0.7);
    before = after;
  }
  for (int i = 0; i < 5; ++i) {
    StopDownLens();
  }
  EXPECT_STREQ(LensFNumberLabel(), "22");
  EXPECT_NEAR(LensFNumber(), std::pow(std::sqrt(2.0), 9), 1e-12);
  for (int i = 0; i < 20; ++i) {
    OpenUpLens();
  }
  EXPECT_STREQ(LensFNumberLabel(), "2.0");
  EXPECT_DOUBLE_EQ(LensFNumber(), FullApertureFNumber(lens));
}

// The aperture and star textures' inputs follow the lens's blades and each
// stop, without a window (their pictures are made from them when first drawn).
TEST_F(LensChainTest, TheStopFollowsTheFileAndTheApertureTexturesFollowEachChange) {
  Lens lens = ReadPreset("sigler-telephoto-250");
  lens.fnumber = 11.0;
  lens.blades = 7;
  lens.roundness = 0.25;
  ASSERT_TRUE(UseLens(lens));
  EXPECT_STREQ(LensFNumberLabel(), "11");
  EXPECT_EQ(g_FlareAperture.blades, 7);
  EXPECT_EQ(g_FlareAperture.roundness, 0.25);
  EXPECT_DOUBLE_EQ(g_FlareApertureOpening, FullApertureFNumber(lens) / std::pow(2.0, 3.5));
  StopDownLens();
  EXPECT_DOUBLE_EQ(g_FlareApertureOpening, FullApertureFNumber(lens) / 16.0);
  EXPECT_DOUBLE_EQ(g_FlareFNumber, 16.0);
  // The star's scale follows the focal length at 550 nm, as the tests' own
  // exact trace finds it for the lens read.
  EXPECT_NEAR(g_FlareFocalLengthMm, trace::TraceFocus(lens, 550.0).efl, 0.01);
}

// An f-number given (--fnumber) is used as given, never wider than the full
// aperture (f/2.03); the keys then go to the marked stop past it either way.
TEST_F(LensChainTest, AGivenFNumberIsUsedAsGivenAndTheKeysStepToTheMarkedStopsPastIt) {
  const Lens lens = ReadPreset("double-gauss-50");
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
  ASSERT_TRUE(UseLens(ReadPreset("cooke-triplet")));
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
    ASSERT_TRUE(UseLens(ReadPreset(preset)));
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
