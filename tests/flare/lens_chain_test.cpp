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
#include "flare/lens_watch.h"
#include "flare/soft_occlusion.h"
#include "optics/ghosts.h"
#include "optics/lens_file.h"
#include "optics/paraxial.h"
#include "platform/platform_script.h"
#include "state/state.h"
#include "tests/support/lens_presets.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

std::string LensPath(const std::string& name) { return LensPresetPath(name); }

Lens ReadPreset(const std::string& name) {
  Lens lens{};
  char message[256];
  EXPECT_TRUE(ReadLensFile(LensPath(name).c_str(), &lens, message, sizeof message)) << message;
  return lens;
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

// The chain against the optics it comes from: position 1 - m and half-width
// radius * distance / EFL * the texture's factor, the radius at least the sun's image.
TEST_F(LensChainTest, GhostsArePlacedAndSizedFromTheOptics) {
  const Lens lens = ReadPreset("cooke-triplet");
  ASSERT_TRUE(UseLens(lens));
  static GhostSystem system;
  ASSERT_TRUE(BuildGhostSystem(lens, LensFNumber(), &system));
  static GhostImage images[kMaxGhosts];
  ComputeGhosts(system, 0.05, images);
  FillLensChain(0.05, 40.0f, &Chain());
  int element = 2;
  int turned = 0;
  for (int ghost = 0; ghost < system.count; ++ghost) {
    for (int c = 0; c < kLensChannels; ++c) {
      if (images[ghost].intensity[c] < kFaintestIntensity ||
          std::fabs(1.0 - images[ghost].ratio[c]) > 10.0) {
        continue;
      }
      ASSERT_LT(element, Chain().count);
      const FlareElement& e = Chain().elements[element++];
      const double radius = std::max(images[ghost].radius[c], system.sunImageRadius);
      EXPECT_FLOAT_EQ(e.position, static_cast<float>(1.0 - images[ghost].ratio[c]));
      EXPECT_NEAR(e.scale, std::min(radius * 40.0 / system.efl[c] * LensGhostDiscToQuad(), 64.0),
                  1e-4);
      EXPECT_FLOAT_EQ(e.alpha, static_cast<float>(std::min(images[ghost].intensity[c], 1.0)));
      EXPECT_EQ(e.turned, images[ghost].rotated ? 1 : 0);
      turned += e.turned;
    }
  }
  EXPECT_EQ(element, Chain().count);
  EXPECT_GT(turned, 0);  // some ghosts of the triplet show the aperture turned
  EXPECT_LT(turned, Chain().count - 2);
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
    EXPECT_LT(ratio, 0.65);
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

TEST_F(LensChainTest, RefreshTakesTheLightsAngleFromTheCamera) {
  ASSERT_TRUE(UseLens(ReadPreset("cooke-triplet")));
  Camera camera;
  camera.m_DirectionVector.z = -1.0f;
  camera.m_LightSourcePos.x = 50.0f * 0.08f;  // tan theta 0.08, 50 away along the line of sight
  camera.m_LightSourcePos.z = -50.0f;
  RefreshLensChain(camera);
  FillLensChain(0.08, std::sqrt(50.0f * 50.0f + 4.0f * 4.0f), &Chain());
  EXPECT_TRUE(g_FlareChain == Chain());
  EXPECT_EQ(LensGhostsDrawn(), FillLensChain(0.08, 50.0f, &Chain()));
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
