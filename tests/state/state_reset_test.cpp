// ResetProgramState reaches every subsystem's reset: a global of each,
// changed as a run of the program changes it, is at its start value again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/app.h"
#include "camera/camera.h"
#include "flare/flare_chain.h"
#include "flare/flare_outcome.h"
#include "flare/flare_textures.h"
#include "flare/flare_watch.h"
#include "flare/soft_occlusion.h"
#include "maze/maze.h"
#include "optics/starburst.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "text/bitmap_font.h"
#include "text/overlay.h"

namespace {

// One row of the reset test. Both members are plain function pointers, so the lambdas given for
// them cannot capture anything and have to work on globals alone.
struct ResetCase {
  const char* what;
  void (*dirty)();
  bool (*atStart)();
};

// A start value need not be zero. Maze mode starts at 1, so its row changes it to 0, and the flare
// chain is compared whole with the built-in one.
const ResetCase kCases[] = {
    {"held key", [] { g_Keys['W'] = true; }, [] { return !g_Keys['W']; }},
    {"flare file message", [] { std::strcpy(g_FlareFileMessage, "f:1: bad"); },
     [] { return g_FlareFileMessage[0] == '\0'; }},
    {"maze mode", [] { g_MazeMode = 0; }, [] { return g_MazeMode == 1; }},
    {"script's clock", [] { ScriptedPlatform().milliseconds = [] { return 7u; }; },
     [] { return !ScriptedPlatform().milliseconds; }},
    {"overlay shown", [] { g_ShowInfo = true; }, [] { return !g_ShowInfo; }},
    {"camera heading", [] { g_Camera.m_Heading = 30.0f; }, [] { return g_Camera.m_Heading == 0.0f; }},
    {"font texture", [] { g_Font.m_Texture = 5; }, [] { return g_Font.m_Texture == 0u; }},
    {"maze image", [] { AllocateMazeImage(); }, [] { return g_MazeImage == nullptr; }},
    {"maze angle", [] { g_AngleZ = 12.0f; }, [] { return g_AngleZ == 0.0f; }},
    {"flare chain", [] { g_FlareChain.count = 1; },
     [] { return g_FlareChain == BuiltInFlareChain(); }},
    {"flare fade", [] { g_FlareFade = FlareFade{true, 0.5f, 0.5f, 9}; },
     [] { return !g_FlareFade.measured && g_FlareFade.intensity == 0.0f; }},
    {"frame rate", [] { g_Fps = 60.0f; }, [] { return g_Fps == 0.0f; }},
    {"pause", [] { SetPaused(true, 100); }, [] { return !g_Paused; }},
    {"key latch", [] { g_PauseLatch = true; }, [] { return !g_PauseLatch; }},
    {"flare outcome", [] { g_FlareOutcome = FlareOutcome{FlareSight::Drawn, 0.7f}; },
     [] { return g_FlareOutcome.sight == FlareSight::Outside; }},
    {"aperture",
     [] {
       // All three values differ from their starts of 1.0, 8.0 and 50.0. The check joins them with
       // &&, so after the reset a single one left behind fails the row.
       g_FlareApertureOpening = 0.5;
       g_FlareFNumber = 2.8;
       g_FlareFocalLengthMm = 100.0;
     },
     [] {
       return g_FlareApertureOpening == 1.0 && g_FlareFNumber == 8.0 && g_FlareFocalLengthMm == 50.0;
     }},
    {"starburst buffers",
     [] {
       // Three bytes a pixel. The picture itself is thrown away; the computation is run for what
       // it leaves in the buffer that StarburstPower() returns.
       std::vector<uint8_t> rgb(kStarburstSide * kStarburstSide * 3);
       ComputeStarburst({kDefaultAperture, 1.0, 8.0, 50.0}, rgb.data());
     },
     [] { return StarburstPower()[kStarburstGrid / 2 * kStarburstGrid + kStarburstGrid / 2] == 0.0f; }},
};

TEST(ResetProgramState, BringsEverySubsystemsGlobalsBackToTheirStart) {
  for (const ResetCase& c : kCases) {
    c.dirty();
    // Guards the check after the reset: if a row's change left the start value in place, that
    // check would pass even with no reset at all. EXPECT lets the remaining rows run after a
    // failure.
    EXPECT_FALSE(c.atStart()) << c.what << ": the change does not show";
    // Resetting inside the loop also keeps the rows apart, as the next one begins from the state
    // this call leaves.
    ResetProgramState();
    EXPECT_TRUE(c.atStart()) << c.what;
  }
}

// A watched file is forgotten: the next poll reads nothing.
TEST(ResetProgramState, StopsWatchingTheFlareFile) {
  WatchFlareFile("/nonexistent/flare.toml");
  // Has to come between the watch and the poll. It empties the message as well, so any text found
  // at the end was put there by the poll.
  ResetProgramState();
  PollFlareFile();
  EXPECT_STREQ(g_FlareFileMessage, "");
}

}  // namespace
