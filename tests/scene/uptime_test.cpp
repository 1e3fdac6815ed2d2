// A frame near the end of the millisecond clock's 2^32 range: the cylinder
// turns by each of two clock readings divided by 50 and rounded to a float,
// unreduced, so it advances in steps late in the range and starts again from
// 0 at the wrap; and the frame rate measured across the wrap is right.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/app.h"
#include "camera/camera.h"
#include "driver/driver.h"
#include "maze/maze.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_feedback.h"
#include "tests/support/gl_window.h"
#include "text/overlay.h"

namespace {

// Stands in for the cylinder: a triangle whose image shows any turn.
GLuint MakeMarkerList() {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  glVertex3f(3.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 2.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, 1.0f);
  glEnd();
  glEndList();
  return list;
}

// The marker as the frame must draw it: 20 units ahead, turned about x and
// then about y.
void DrawTurnedMarker(GLuint list, float angleX, float angleY) {
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -20.0f);
  glRotatef(angleX, 0.3f, 0.0f, 0.0f);
  glRotatef(angleY, 0.0f, 0.5f, 0.0f);
  glCallList(list);
}

bool IsFinite(const Feedback& feedback) {
  for (const auto& polygon : feedback.polygons) {
    for (const FeedbackVertex& v : polygon) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        return false;
      }
    }
  }
  return true;
}

bool SameImage(const Feedback& a, const Feedback& b) {
  if (a.polygons.size() != b.polygons.size()) {
    return false;
  }
  for (size_t p = 0; p < a.polygons.size(); ++p) {
    if (a.polygons[p].size() != b.polygons[p].size()) {
      return false;
    }
    for (size_t v = 0; v < a.polygons[p].size(); ++v) {
      if (a.polygons[p][v].x != b.polygons[p][v].x || a.polygons[p][v].y != b.polygons[p][v].y) {
        return false;
      }
    }
  }
  return true;
}

// The frame on a bare context with the marker as its cylinder, the maze and
// the overlay off, and the light kept out of the flare's frustum test, so that
// the marker is all the frame draws.
class CylinderAngle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    ResizeScene(800, 600);
    m_Marker = MakeMarkerList();
    g_CylinderList = m_Marker;
    g_MazeMode = 0;
    ScriptedPlatform().milliseconds = [this] { return m_Readings[m_Reads++ == 0 ? 0 : 1]; };
  }
  void TearDown() override {
    ScriptedPlatform() = PlatformScript{};
  }

  Feedback DrawFrame(uint32_t first, uint32_t second) {
    m_Readings[0] = first;
    m_Readings[1] = second;
    m_Reads = 0;
    for (float* plane : g_Camera.m_FrustumPlanes) {
      const float outside[4] = {0.0f, 0.0f, 0.0f, -2.0f};
      std::memcpy(plane, outside, sizeof outside);
    }
    return CaptureFeedback([] { DrawScene(); });
  }

  Feedback DrawReference(float angleX, float angleY) {
    return CaptureFeedback([&] { DrawTurnedMarker(m_Marker, angleX, angleY); });
  }

  TestGlWindow m_Window;
  GLuint m_Marker = 0;
  uint32_t m_Readings[2] = {};
  int m_Reads = 0;
};

struct UptimeCase {
  const char* name;
  uint32_t first, second;  // the frame's two clock readings
  float angleX, angleY;
};

const UptimeCase kUptimeCases[] = {
    {"4.5 s: a quarter turn", 4500, 4500, 90.0f, 90.0f},
    {"readings a millisecond apart", 4500, 4501, 90.0f, 90.02f},
    {"2^31 ms, read unsigned", 0x80000000u, 0x80000000u, 42949672.0f, 42949672.0f},
    {"the last millisecond before the wrap", 0xFFFFFFFFu, 0xFFFFFFFFu, 85899344.0f,
     85899344.0f},
    // There a float holds only every eighth degree: 400 ms to a step.
    {"50 ms earlier: the same step", 0xFFFFFFCDu, 0xFFFFFFCDu, 85899344.0f, 85899344.0f},
    {"400 ms earlier: one step back", 0xFFFFFE6Fu, 0xFFFFFE6Fu, 85899336.0f, 85899336.0f},
    {"the clock wraps between the two readings", 0xFFFFFFFFu, 0, 85899344.0f, 0.0f},
    {"after the wrap the turn starts again from 0", 0, 50, 0.0f, 1.0f},
};

TEST_F(CylinderAngle, EachReadingDividedBy50AndRoundedToAFloat) {
  for (const UptimeCase& c : kUptimeCases) {
    SCOPED_TRACE(c.name);
    const Feedback frame = DrawFrame(c.first, c.second);
    EXPECT_EQ(m_Reads, 2) << "clock readings";
    ASSERT_EQ(frame.polygons.size(), 1u);
    EXPECT_EQ(frame.polygons[0].size(), 3u);
    EXPECT_TRUE(IsFinite(frame));
    EXPECT_TRUE(SameImage(frame, DrawReference(c.angleX, c.angleY)));
  }
}

// The whole program with the overlay on and the maze off.
class UptimeFrameRate : public ::testing::Test {
 protected:
  void SetUp() override { g_MazeMode = 0; }
  void TearDown() override { DestroyMainWindow(); }
  BoxRecorder m_Boxes;  // resets the seam when it goes
  uint32_t m_Now = 0;   // the clock the seam reads
};

// From a scene set-up 256 ms before the wrap; 5 ms a frame.
TEST_F(UptimeFrameRate, AWindowAcrossTheWrapIsMeasuredOnItsElapsedTime) {
  constexpr uint32_t kSetUp = 0xFFFFFF00u;
  m_Now = kSetUp;
  ScriptedPlatform().milliseconds = [this] { return m_Now; };
  ASSERT_TRUE(OpenProgramWindow());
  g_ShowInfo = true;

  for (uint32_t frame = 0; frame <= 100; ++frame) {
    m_Now = kSetUp + 5 * frame;  // wraps at frame 52
    DrawScene();
  }
  EXPECT_STREQ(ComposeFpsLine(g_Fps).text, "FPS 200.00");  // 100 frames in 500 ms
  EXPECT_EQ(g_LastFpsTime, 244u);
  EXPECT_EQ(g_FpsFrameCount, 1);
  EXPECT_TRUE(m_Boxes.boxes().empty());
}

}  // namespace
