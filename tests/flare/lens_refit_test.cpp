// A lens fitted behind the frames: until its fits are made the lens in use
// stays in use with its fits untouched (byte for byte, while the fitting
// threads write the other storage), then the new lens is in use with the
// fits and gain it would have had fitted at once; a lens put in use
// meanwhile drops the refit; a saved lens file is said to be fitting, then
// loaded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/lens_refit.h"
#include "flare/lens_watch.h"
#include "optics/ghost_fit.h"
#include "optics/lens_file.h"
#include "platform/platform_script.h"
#include "state/state.h"
#include "tests/support/lens_presets.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kDeadline = std::chrono::seconds(120);  // a fit on a slow, busy machine, with room

// Large: kept off the stack.
GhostFitSystem& Snapshot() {
  static GhostFitSystem snapshot;
  return snapshot;
}

// The same fits, by their surfaces, flags and landing coefficients.
void ExpectSameFits(const GhostFitSystem& a, const GhostFitSystem& b) {
  ASSERT_EQ(a.count, b.count);
  EXPECT_EQ(a.splitCount, b.splitCount);
  for (int g = 0; g < a.count; ++g) {
    for (int c = 0; c < kLensChannels; ++c) {
      const GhostFitChannel &x = a.ghosts[g].channels[c], &y = b.ghosts[g].channels[c];
      ASSERT_EQ(x.fitted, y.fitted) << g << " " << c;
      EXPECT_EQ(std::memcmp(&x.pieces[0].landingY, &y.pieces[0].landingY,
                            sizeof x.pieces[0].landingY), 0) << g << " " << c;
    }
  }
}

class LensRefit : public testing::Test {
 protected:
  void SetUp() override { ScriptedPlatform().milliseconds = [this] { return m_Now; }; }
  void TearDown() override {
    ResetProgramState();
    ScriptedPlatform() = PlatformScript{};
  }

  // Polls as the frames would until the refit lands (true), the deadline
  // passes or, at a poll before it lands, `meanwhile` finds a fault (false).
  template <typename Check>
  static bool PollUntilLanded(Check meanwhile) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < end) {
      if (FinishLensRefit()) {
        return true;
      }
      if (!meanwhile()) {
        return false;
      }
      std::this_thread::yield();
    }
    return false;
  }

  uint32_t m_Now = 1000;
};

TEST_F(LensRefit, TheLensInUseStaysUntouchedUntilTheNewFitsLandAsTheyWouldBeFittedAtOnce) {
  ASSERT_TRUE(UseLens(ReadLensPreset("double-gauss-50")));
  const GhostFitSystem* old = LensGhostFits();
  ASSERT_NE(old, nullptr);
  std::memcpy(static_cast<void*>(&Snapshot()), old, sizeof *old);
  const Lens cooke = ReadLensPreset("cooke-triplet");
  ASSERT_TRUE(BeginLensRefit(cooke));
  EXPECT_TRUE(LensRefitting());
  int polls = 0;
  const bool landed = PollUntilLanded([&] {
    ++polls;
    EXPECT_STREQ(LensName(), "Double-Gauss 50 mm f/2");
    EXPECT_EQ(LensGhostFits(), old);
    EXPECT_EQ(std::memcmp(old, &Snapshot(), sizeof *old), 0) << "the fits in use were written";
    return !HasFailure();
  });
  ASSERT_TRUE(landed);
  EXPECT_FALSE(LensRefitting());
  EXPECT_STREQ(LensName(), cooke.name);
  EXPECT_EQ(LensGhostCount(), 15);
  ASSERT_NE(LensGhostFits(), nullptr);
  EXPECT_NE(LensGhostFits(), old);
  ASSERT_TRUE(BuildGhostFits(cooke, &Snapshot()));
  ExpectSameFits(*LensGhostFits(), Snapshot());
  EXPECT_EQ(LensBaseGain(), LensOwnGain(cooke, &Snapshot()));  // worked out a few ghosts a poll
  EXPECT_FALSE(FinishLensRefit()) << "landed twice";
  std::printf("polls while fitting: %d\n", polls);
}

TEST_F(LensRefit, ALensPutInUseMeanwhileDropsTheRefit) {
  ASSERT_TRUE(UseLens(ReadLensPreset("double-gauss-50")));
  ASSERT_TRUE(BeginLensRefit(ReadLensPreset("cooke-triplet")));
  const Lens sigler = ReadLensPreset("sigler-telephoto-250");
  ASSERT_TRUE(UseLens(sigler));
  EXPECT_FALSE(LensRefitting());
  EXPECT_FALSE(FinishLensRefit());
  EXPECT_STREQ(LensName(), sigler.name);
  ASSERT_NE(LensGhostFits(), nullptr);
  ASSERT_TRUE(BuildGhostFits(sigler, &Snapshot()));
  ExpectSameFits(*LensGhostFits(), Snapshot());
}

TEST_F(LensRefit, ALensWhoseGhostsCannotBeBuiltStartsNoRefit) {
  ASSERT_TRUE(UseLens(ReadLensPreset("cooke-triplet")));
  Lens afocal = ReadLensPreset("cooke-triplet");
  for (int s = 0; s < afocal.count; ++s) {
    afocal.surfaces[s].radius = 0.0;  // all flat: no power, no focus
  }
  EXPECT_FALSE(BeginLensRefit(afocal));
  EXPECT_FALSE(LensRefitting());
  EXPECT_EQ(LensGhostCount(), 15);
}

// The watched file saved while a lens is in use, polled as the window's
// frames poll it: said to be fitting, the lens in use kept, then loaded; a
// save made while it fits is read once the first has landed.
TEST_F(LensRefit, ASavedFileIsSaidToBeFittingThenLoadedAndASaveMeanwhileIsReadAfter) {
  ScratchFolder folder("glarescope-lens-refit");
  const std::string file = folder.file("lens.toml");
  int writes = 0;
  const auto write = [&](const std::string& name) {
    std::ifstream preset(LensPresetPath(name));
    std::ofstream(file, std::ios::trunc)
        << std::string(std::istreambuf_iterator<char>(preset), std::istreambuf_iterator<char>());
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(++writes));
  };
  write("cooke-triplet");
  WatchLensFile(file);
  PollLensFile(true);  // no lens in use yet: read and fitted at once
  ASSERT_EQ(LensGhostCount(), 15);
  write("double-gauss-50");
  m_Now = 2000;
  PollLensFile(true);
  EXPECT_TRUE(LensRefitting());
  EXPECT_STREQ(g_LensFileMessage, "lens.toml: fitting its ghosts, the lens in use drawn till then");
  EXPECT_EQ(LensGhostCount(), 15);
  write("sigler-telephoto-250");  // saved again while the double-Gauss fits
  testing::internal::CaptureStderr();
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (LensRefitting() && std::chrono::steady_clock::now() < end) {
    m_Now += 1000;  // the watch's interval past at every poll
    PollLensFile(true);
    std::this_thread::yield();
  }
  ASSERT_FALSE(LensRefitting());
  EXPECT_EQ(LensGhostCount(), 45);
  EXPECT_STREQ(g_LensFileMessage,
               "loaded lens.toml: EFL 50.36 mm, BFD 36.11 mm, f/2.03, 45 ghosts");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "glarescope: loaded " + file + ": EFL 50.36 mm, BFD 36.11 mm, f/2.03, 45 ghosts\n");
  m_Now += 1000;
  PollLensFile(true);  // the later save, looked at now
  EXPECT_TRUE(LensRefitting());
  const Lens sigler = ReadLensPreset("sigler-telephoto-250");
  while (LensRefitting() && std::chrono::steady_clock::now() < end) {
    PollLensFile(true);
    std::this_thread::yield();
  }
  EXPECT_STREQ(LensName(), sigler.name);
}

}  // namespace
