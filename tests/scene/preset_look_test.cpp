// Each preset lens at its own exposure looks like a photograph of the sun
// taken through it, wide open, at f/8 and at f/16, the exposure following the
// stop (AUTO): the ghosts are seen, coloured where the lens is coated, they
// lay no fog over the frame, leave no large burnt-white area, and the
// overlay's white text stays readable over them. Whole program frames, the
// light 10 degrees left of and 3 above the line of sight, the cylinder across
// the middle; each measured against the same frame with the ghosts 20 EV
// down, which leaves the light and its star alone.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "driver/driver.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/lens_watch.h"
#include "state/state.h"
#include "tests/support/gl_window.h"
#include "tests/support/lens_presets.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr float kHeadingDegrees = 10.0f, kPitchDegrees = 3.0f;
constexpr int kSettleFrames = 3;
constexpr int kNoGhostsSteps = -20;

// What a photograph of the sun shows (levels of 255):
constexpr int kGhostLitLevel = 24;          // a ghost adds this much to a channel: seen
constexpr double kLeastGhostShare = 0.0005;  // of the frame, seen: a patch of 16 x 16 px
constexpr int kLeastBrightest = 96;          // some ghost clearly seen
constexpr int kColouredSpread = 40;          // a lit pixel's brightest channel over its dimmest
constexpr double kLeastColouredShare = 0.2;  // of the ghosts' pixels, on a coated lens
constexpr double kMostVeil = 0.12;           // the ghosts' mean over the frame, per channel
constexpr int kBurntLevel = 250;             // every channel at least this: burnt white
constexpr double kMostBurntShare = 0.01;     // of the frame
constexpr int kTextLevel = 128;              // the overlay's text is written where the bare
                                             // frame gains this much in every channel with it on
constexpr int kUnreadableLuma = 128;         // text over a background this bright is lost
constexpr double kMostUnreadableShare = 0.05;  // of the text's pixels

using Frame = std::vector<unsigned char>;

// Draws kSettleFrames frames; the last one's pixels, RGB, from the lower left.
Frame DrawnFrame() {
  DrawFrames(kSettleFrames);
  Frame rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

struct Look {
  int brightest;         // the most a ghost adds to a channel of a pixel
  double ghostShare;     // of the frame's pixels, where a ghost adds kGhostLitLevel
  double colouredShare;  // of those, coloured
  double veil[3];        // the ghosts' mean over the frame, per channel, 0..1
  double burntShare;     // of the frame's pixels, burnt white by the ghosts
  double unreadableShare;  // of the overlay text's pixels, over too bright a background
};

// `frame` against `bare` (no ghosts), so that the light and its star count
// for nothing; `text` marks the overlay's text pixels.
Look Measure(const Frame& frame, const Frame& bare, const std::vector<bool>& text) {
  Look look{};
  long pixels = 0, lit = 0, coloured = 0, burnt = 0, textPixels = 0, unreadable = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char* f = &frame[3 * i];
    const unsigned char* b = &bare[3 * i];
    const int brightest = std::max({f[0], f[1], f[2]}), dimmest = std::min({f[0], f[1], f[2]});
    if (text[i]) {
      ++textPixels;
      unreadable += (f[0] + f[1] + f[2]) / 3 >= kUnreadableLuma ? 1 : 0;
    }
    ++pixels;
    int added = 0;
    for (int c = 0; c < 3; ++c) {
      look.veil[c] += std::max(0, f[c] - b[c]);
      added = std::max(added, f[c] - b[c]);
    }
    look.brightest = std::max(look.brightest, added);
    if (added >= kGhostLitLevel) {
      ++lit;
      coloured += brightest - dimmest >= kColouredSpread ? 1 : 0;
    }
    burnt += dimmest >= kBurntLevel && std::min({b[0], b[1], b[2]}) < kBurntLevel ? 1 : 0;
  }
  for (double& v : look.veil) v /= 255.0 * static_cast<double>(pixels);
  look.ghostShare = static_cast<double>(lit) / static_cast<double>(pixels);
  look.colouredShare = lit > 0 ? static_cast<double>(coloured) / static_cast<double>(lit) : 0.0;
  look.burntShare = static_cast<double>(burnt) / static_cast<double>(pixels);
  look.unreadableShare =
      textPixels > 0 ? static_cast<double>(unreadable) / static_cast<double>(textPixels) : 1.0;
  return look;
}

// The overlay's text pixels: where the bare frame gains kTextLevel in every
// channel with the overlay on (keys 1 and 2, as a user shows and hides it).
std::vector<bool> OverlayText() {
  g_ExposureSteps = kNoGhostsSteps;
  const Frame off = DrawnFrame();
  HoldKey('1', 1);
  const Frame on = DrawnFrame();
  HoldKey('2', 1);
  std::vector<bool> text(off.size() / 3);
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = on[3 * i] - off[3 * i] >= kTextLevel && on[3 * i + 1] - off[3 * i + 1] >= kTextLevel &&
              on[3 * i + 2] - off[3 * i + 2] >= kTextLevel;
  }
  return text;
}

class PresetLook : public testing::Test {
 protected:
  void SetUp() override {
    g_MazeMode = 0;
    ASSERT_TRUE(m_Window.ok());
  }
  void TearDown() override { ResetProgramState(); }
  TestProgramWindow m_Window{kCylinderAcrossPose};
};

TEST_F(PresetLook, GhostsSeenNeitherFoggedNorBurntTheOverlayReadableFromWideOpenToF16) {
  for (const std::string& name : LensPresetNames()) {
    std::string said;
    ASSERT_TRUE(ReadLensIntoUse(LensPresetPath(name), &said)) << said;
    g_Camera.m_Heading = kHeadingDegrees;
    g_Camera.m_Pitch = kPitchDegrees;
    const bool coated = LensInUseLens().coating.kind != CoatingKind::None;
    const std::vector<bool> text = OverlayText();
    ASSERT_GT(std::count(text.begin(), text.end(), true), 1000) << name << ": no overlay text seen";
    for (const double fnumber : {LensFullAperture(), 8.0, 16.0}) {
      SetLensFNumber(fnumber);
      g_ExposureSteps = kNoGhostsSteps;
      const Frame bare = DrawnFrame();
      g_ExposureSteps = 0;
      const Look look = Measure(DrawnFrame(), bare, text);
      char figures[256];
      std::snprintf(figures, sizeof figures,
                    "%s at f/%s: brightest ghost +%d, ghosts over %.1f %% (%.0f %% coloured), veil %.3f %.3f %.3f, "
                    "burnt %.2f %%, text unreadable %.1f %%",
                    name.c_str(), LensFNumberLabel(), look.brightest, 100.0 * look.ghostShare,
                    100.0 * look.colouredShare, look.veil[0], look.veil[1], look.veil[2],
                    100.0 * look.burntShare, 100.0 * look.unreadableShare);
      SCOPED_TRACE(figures);
      EXPECT_GE(look.brightest, kLeastBrightest);
      EXPECT_GE(look.ghostShare, kLeastGhostShare);
      if (coated) {
        EXPECT_GE(look.colouredShare, kLeastColouredShare);
      }
      for (const double veil : look.veil) {
        EXPECT_LE(veil, kMostVeil);
      }
      EXPECT_LE(look.burntShare, kMostBurntShare);
      EXPECT_LE(look.unreadableShare, kMostUnreadableShare);
    }
  }
}

}  // namespace
