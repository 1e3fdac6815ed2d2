// Whole frames with the camera flown absurdly far or into non-finite numbers,
// and after degenerate client sizes: the frame renders, every overlay line
// fits its buffer and shows what printf makes of the numbers, and the program
// leaves no GL error of its own making. Run in the sanitizer build, these
// frames also show that no non-finite float is converted to an integer.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "app/app.h"
#include "camera/camera.h"
#include "driver/driver.h"
#include "maze/maze.h"
#include "platform/platform_script.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "text/overlay.h"

namespace {

// The row indices of the lines checked below.
constexpr int kPositionRow = 0;
constexpr int kDirectionRow = 1;
constexpr int kProjectionColumn0Row = 12;
constexpr int kProjectionColumn2Row = 14;
constexpr int kProjectionColumn3Row = 15;

struct FrameText {
  InfoLine rows[kInfoRowCount];
  InfoLine fps;
};

// The overlay's lines of the frame just drawn, composed again from the same
// camera and matrices.
FrameText ComposeFrameText() {
  float modelview[16];
  float projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  FrameText text;
  ComposeInfoLines(g_Camera, modelview, projection, text.rows);
  text.fps = ComposeFpsLine(g_Fps);
  return text;
}

void ExpectTerminatedInItsBuffer(const InfoLine& line) {
  EXPECT_NE(std::memchr(line.text, '\0', sizeof line.text), nullptr)
      << "the row at " << line.y << " runs past its buffer";
}

// printf shows the sign bit of a NaN, which depends only on how the NaN arose.
std::string WithoutNanSigns(std::string text) {
  for (size_t at = text.find("-nan"); at != std::string::npos; at = text.find("-nan", at)) {
    text.erase(at, 1);
  }
  return text;
}

std::string PendingGlErrors() {
  std::string errors;
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    errors += std::to_string(error) + " ";
  }
  return errors;
}

// Between cases in one window: what the frames change in the global camera,
// back as it starts, the limits and textures of the set-up kept.
void ResetCamera() {
  g_Camera.m_Position = Point3{};
  g_Camera.m_DirectionVector = Vector3{};
  g_Camera.m_LightSourcePos = Point3{};
  g_Camera.ptIntersect = Point3{};
  g_Camera.vLightSourceToCamera = Vector3{};
  g_Camera.vLightSourceToIntersect = Vector3{};
  g_Camera.m_Heading = 0.0f;
  g_Camera.m_Pitch = 0.0f;
  g_Camera.m_ForwardSpeed = 0.0f;
  std::memset(g_Camera.m_FrustumPlanes, 0, sizeof g_Camera.m_FrustumPlanes);
}

class FarFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPose(kCylinderAcrossPose);  // the cylinder across the centre of the view
    g_ShowInfo = true;
  }
  void TearDown() override {
    ShutdownMazeView();
    DestroyMainWindow();
    EXPECT_TRUE(m_Boxes.boxes().empty());
  }

  // The program's window with the whole scene set up, the maze mode on.
  bool OpenWindow(int width, int height) {
    g_MazeMode = 1;
    return CreateMainWindow("Glarescope", width, height, 32, false);
  }

  // One frame, which must leave no GL error; its overlay lines are then in
  // m_Text, each checked to end inside its buffer.
  void DrawFrame() {
    PendingGlErrors();
    DrawScene();
    EXPECT_EQ(PendingGlErrors(), "") << "left by the frame";
    m_Text = ComposeFrameText();
    for (const InfoLine& row : m_Text.rows) {
      ExpectTerminatedInItsBuffer(row);
    }
    ExpectTerminatedInItsBuffer(m_Text.fps);
  }

  std::string Row(int row) const { return WithoutNanSigns(m_Text.rows[row].text); }

  BoxRecorder m_Boxes;  // resets the whole seam when it goes
  FrameText m_Text;
};

struct CameraState {
  const char* name;
  float x, y, z;  // where the camera is put before the frames
  float heading, pitch;
  float speed;
  bool zeroDirection;        // the line of sight zeroed before the frames
  const char* positionRow;   // as the overlay prints them, cut at 63 characters
  const char* directionRow;
};

const CameraState kCameraStates[] = {
    {"at +1e30", 1e30f, 1e30f, 1e30f, 0.0f, 0.0f, 0.0f, false,
     "m_Position............. = 1000000015047466219876688855040.00, 1",
     "m_DirectionVector...... = 0.00, 0.00, -1.00"},
    {"at -1e30", -1e30f, -1e30f, -1e30f, 0.0f, 0.0f, 0.0f, false,
     "m_Position............. = -1000000015047466219876688855040.00, ",
     "m_DirectionVector...... = 0.00, 0.00, -1.00"},
    {"at FLT_MAX, turned", FLT_MAX, FLT_MAX, FLT_MAX, 90.0f, 0.0f, 0.0f, false,
     "m_Position............. = 3402823466385288598117041834845169254",
     "m_DirectionVector...... = 1.00, 0.00, 0.00"},
    {"at -FLT_MAX", -FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f, 0.0f, 0.0f, false,
     "m_Position............. = -340282346638528859811704183484516925",
     "m_DirectionVector...... = 0.00, 0.00, -1.00"},
    {"at infinity", INFINITY, -INFINITY, INFINITY, 0.0f, 0.0f, 0.0f, false,
     "m_Position............. = inf, -inf, inf",
     "m_DirectionVector...... = 0.00, 0.00, -1.00"},
    {"at NaN", NAN, NAN, NAN, 0.0f, 0.0f, 0.0f, false,
     "m_Position............. = nan, nan, nan",
     "m_DirectionVector...... = 0.00, 0.00, -1.00"},
    {"flying FLT_MAX a frame overflows on the second", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, FLT_MAX,
     false, "m_Position............. = 0.00, 0.00, -inf",
     "m_DirectionVector...... = 0.00, 0.00, -1.00"},
    // The frame reads the line of sight anew before anything uses it.
    {"with a zero-length direction", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01f, true,
     "m_Position............. = 0.00, 0.00, -0.02",
     "m_DirectionVector...... = 0.00, 0.00, -1.00"},
    // Non-finite angles make a non-finite line of sight, and a step of
    // NaN * 0 moves the camera into NaN.
    {"turned by NaN", 0.0f, 0.0f, 0.0f, NAN, NAN, 0.0f, false,
     "m_Position............. = nan, nan, nan",
     "m_DirectionVector...... = nan, nan, nan"},
    {"turned by infinity", 0.0f, 0.0f, 0.0f, INFINITY, -INFINITY, 0.0f, false,
     "m_Position............. = nan, nan, nan",
     "m_DirectionVector...... = nan, nan, nan"},
};

TEST_F(FarFlight, FramesRenderAndTheOverlayStaysBounded) {
  ASSERT_TRUE(OpenWindow(800, 600));
  for (const CameraState& s : kCameraStates) {
    for (const int maze : {1, 0}) {
      SCOPED_TRACE(std::string(s.name) + (maze ? ", maze on" : ", maze off"));
      ResetCamera();
      g_MazeMode = maze;
      g_Camera.m_Position.x = s.x;
      g_Camera.m_Position.y = s.y;
      g_Camera.m_Position.z = s.z;
      g_Camera.m_Heading = s.heading;
      g_Camera.m_Pitch = s.pitch;
      g_Camera.m_ForwardSpeed = s.speed;
      if (s.zeroDirection) {
        g_Camera.m_DirectionVector = Vector3{};
      }
      // The second frame tests the light against the planes of the first.
      DrawFrame();
      DrawFrame();
      EXPECT_EQ(Row(kPositionRow), s.positionRow);
      EXPECT_EQ(Row(kDirectionRow), s.directionRow);
      EXPECT_GT(ReadPixel(400, 300).b, 60) << "the cylinder is drawn";
    }
  }
}

struct ClientSize {
  const char* name;
  int width, height;
};

const ClientSize kClientSizes[] = {
    {"no width", 0, 600},
    {"no height", 800, 0},
    {"neither", 0, 0},
    {"one pixel", 1, 1},
};

// Whatever the size, the flare scene is seen through its own 4:3 perspective:
// the overlay's first projection row, 1 / tan 22.5 deg over 4 / 3.
constexpr char kFlareProjectionColumn0[] = "1.81, 0.00, 0.00, 0.00";

TEST_F(FarFlight, FramesAfterADegenerateClientSizeShowAPerspective) {
  ASSERT_TRUE(OpenWindow(800, 600));
  for (const ClientSize& c : kClientSizes) {
    SCOPED_TRACE(c.name);
    g_MazeMode = 0;
    ResizeScene(c.width, c.height);
    EXPECT_EQ(PendingGlErrors(), "") << "left by ResizeScene";
    DrawFrame();
    EXPECT_EQ(Row(kProjectionColumn0Row), kFlareProjectionColumn0);
    EXPECT_EQ(Row(kProjectionColumn2Row), "0.00, 0.00, -1.002, -1.000");
    EXPECT_EQ(Row(kProjectionColumn3Row), "0.00, 0.00, -2.002, 0.000");

    g_MazeMode = 1;  // the maze pass's square perspective is not left in force
    DrawFrame();
    EXPECT_EQ(Row(kProjectionColumn0Row), kFlareProjectionColumn0);
    EXPECT_EQ(Row(kProjectionColumn2Row), "0.00, 0.00, -1.002, -1.000");
  }
}

// A one-pixel client gives the maze pass quarters of no size.
TEST_F(FarFlight, FramesInAOnePixelWindow) {
  ASSERT_TRUE(OpenWindow(1, 1));
  EXPECT_EQ(PendingGlErrors(), "") << "left by the set-up";
  for (const int maze : {1, 0}) {
    SCOPED_TRACE(maze ? "maze on" : "maze off");
    g_MazeMode = maze;
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(Row(kPositionRow), "m_Position............. = 0.00, 0.00, 0.00");
  }
}

}  // namespace
