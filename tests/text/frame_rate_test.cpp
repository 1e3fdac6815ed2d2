// The frame-rate counter for injected clock readings: a 100-frame window, the
// first one from the scene set-up, a wrapping clock and a window of no time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "text/overlay.h"

namespace {

class FrameRate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook reads m_Now at the time of the call, so a test moves the clock by assigning it, and
    // the read count shows how often the counter looked.
    ScriptedPlatform().milliseconds = [this] {
      ++m_ClockReads;
      return m_Now;
    };
  }

  void CountFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      CountOverlayFrame();
    }
  }
  std::string FpsLine() const { return ComposeFpsLine(g_Fps).text; }

  uint32_t m_Now = 0;
  int m_ClockReads = 0;
};

TEST_F(FrameRate, TheFirstFigureComesOnThe101stFrame) {
  g_LastFpsTime = 1000;  // the scene set-up's reading
  m_Now = 1500;
  CountFrames(100);
  EXPECT_EQ(FpsLine(), "FPS 0.00");
  EXPECT_EQ(m_ClockReads, 0);
  EXPECT_EQ(g_FpsFrameCount, 100);

  CountFrames(1);
  EXPECT_EQ(FpsLine(), "FPS 200.00");  // 100 frames in 500 ms
  EXPECT_EQ(m_ClockReads, 1);
  EXPECT_EQ(g_LastFpsTime, 1500u);
  EXPECT_EQ(g_FpsFrameCount, 1);  // the measuring frame opens the next window
}

TEST_F(FrameRate, LaterWindowsSpanTheLast100Frames) {
  g_LastFpsTime = 0;
  m_Now = 400;
  CountFrames(101);
  m_Now = 650;
  // The 101st frame already counted as the first of this window, so 99 more make it 100 and the
  // frame after them measures.
  CountFrames(99);
  EXPECT_EQ(FpsLine(), "FPS 250.00");  // not measured again yet
  CountFrames(1);
  EXPECT_EQ(FpsLine(), "FPS 400.00");  // 100 frames in 250 ms
  EXPECT_EQ(m_ClockReads, 2);
}

struct WindowCase {
  const char* name;
  uint32_t start;
  uint32_t now;
  // A figure other than 0 shows whether the window replaced it or kept it.
  float figureBefore;
  const char* line;
};

// Elapsed time is an unsigned difference modulo 2^32: from 0xFFFFFF00 to 244 is 256 + 244 = 500
// ms. From 1 to 0 is 4294967295 ms, so the rate rounds to 0.00, which differs from no time at all.
const WindowCase kWindowCases[] = {
    {"500 ms", 1000, 1500, 0.0f, "FPS 200.00"},
    {"a clock that wrapped within the window", 0xFFFFFF00u, 244, 0.0f, "FPS 200.00"},
    {"one millisecond across the wrap", 0xFFFFFFFFu, 0, 0.0f, "FPS 100000.00"},
    {"the longest window, across the wrap", 1, 0, 61.5f, "FPS 0.00"},
    {"no time at the clock's last millisecond", 0xFFFFFFFFu, 0xFFFFFFFFu, 61.5f, "FPS 61.50"},
    {"one millisecond", 7, 8, 0.0f, "FPS 100000.00"},
    {"no measurable time keeps the last figure", 5000, 5000, 61.5f, "FPS 61.50"},
};

TEST_F(FrameRate, AFullWindowIsMeasuredOnItsElapsedTime) {
  for (const WindowCase& c : kWindowCases) {
    SCOPED_TRACE(c.name);
    // A count of 100 makes the very next frame the measuring one.
    g_FpsFrameCount = 100;
    g_Fps = c.figureBefore;
    g_LastFpsTime = c.start;
    m_Now = c.now;
    CountFrames(1);
    EXPECT_EQ(FpsLine(), c.line);
    EXPECT_EQ(g_LastFpsTime, c.now);
    EXPECT_EQ(g_FpsFrameCount, 1);
  }
}

TEST_F(FrameRate, AfterAWindowOfNoTimeTheNextOneIsMeasuredAgain) {
  g_FpsFrameCount = 100;
  g_LastFpsTime = 5000;
  m_Now = 5000;
  CountFrames(1);
  m_Now = 5500;
  // The frame that measured no time still restarted the window at 5000 with a count of 1, so the
  // last of these 100 frames measures 500 ms.
  CountFrames(100);
  EXPECT_EQ(FpsLine(), "FPS 200.00");
}

}  // namespace
