// The maze pass on a real GL, judged from the pixels it leaves in the back
// buffer and the state it leaves for the flare scene.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "maze/maze.h"
#include "state/state.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/maze_support.h"

namespace {

const uint8_t kRed[4] = {200, 140, 130, 150};
const uint8_t kGreen[4] = {150, 180, 140, 130};
const uint8_t kBlue[4] = {130, 130, 200, 170};

Rgb Tint(int i) { return {kRed[i], kGreen[i], kBlue[i]}; }

// Light 0 at its defaults facing the surface, colour material on, and the
// global ambient of 0.2: the tint times 1.2.
Rgb LitTint(int i) {
  auto lit = [](int c) { return std::min(255, c * 12 / 10); };
  return {lit(kRed[i]), lit(kGreen[i]), lit(kBlue[i])};
}

constexpr Rgb kBlack{0, 0, 0};

testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance) {
  const bool near = std::abs(actual.r - expected.r) <= tolerance &&
                    std::abs(actual.g - expected.g) <= tolerance &&
                    std::abs(actual.b - expected.b) <= tolerance;
  if (near) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b
                                     << ") is not near (" << expected.r << ", " << expected.g
                                     << ", " << expected.b << ")";
}

void MarkBlock(int left, int top, int side) {
  for (int y = top; y < top + side; ++y) {
    for (int x = left; x < left + side; ++x) {
      MarkMazeCell(x, y);
    }
  }
}

class MazeViewTest : public testing::Test {
 protected:
  explicit MazeViewTest(int width = 800, int height = 600) : m_Window(width, height) {}

  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    InitMazeView();
    std::copy_n(kRed, 4, g_ViewportRed);
    std::copy_n(kGreen, 4, g_ViewportGreen);
    std::copy_n(kBlue, 4, g_ViewportBlue);
    // The sphere shows its equator and the cylinder its side in the middle of
    // their quarters, away from the image's edges (where GL_CLAMP blends in
    // the black border).
    g_AngleX = 180.0f;
    g_AngleY = 90.0f;
  }
  void TearDown() override {
    ShutdownMazeView();  // the maze texture goes with the test's context
  }

  // As from the second frame on: the occluder's display list has switched
  // light 0 and colour material off again.
  void DrawPass() {
    glDisable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    DrawMazeViewports();
  }

  MazeSeam m_Seam;
  TestGlWindow m_Window;
};

struct Quarter {
  int x;
  int y;
  bool lit;
};

// The centre of each viewport's quarter of an 800 x 600 client, GL origin.
const Quarter kQuarterCentres[4] = {
    {200, 450, false},  // flat, top left
    {600, 450, true},   // sphere, top right
    {600, 150, false},  // tilted square, bottom right
    {200, 150, true},   // cylinder, bottom left
};

TEST_F(MazeViewTest, EachQuarterShowsItsTintWhereCarvedAndBlackWhereNot) {
  for (bool carved : {true, false}) {
    SCOPED_TRACE(carved ? "all carved" : "nothing carved");
    FillMazeImage(carved ? 255 : 0);
    DrawPass();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("viewport " + std::to_string(i));
      const Quarter& q = kQuarterCentres[i];
      const Rgb expected = !carved ? kBlack : q.lit ? LitTint(i) : Tint(i);
      EXPECT_TRUE(Near(ReadPixel(q.x, q.y), expected, q.lit ? 10 : 2));
    }
  }
}

struct CornerCase {
  int left;   // of an 8 x 8 block of carved cells
  int top;
  int pixelX;  // where it must show in the flat view, GL origin
  int pixelY;
};

// The flat view's quarter spans x 0..399 and y 300..599.
const CornerCase kCorners[] = {
    {0, 0, 5, 594},       // row 0 at the top, column 0 at the left
    {120, 0, 394, 594},
    {0, 120, 5, 305},
    {120, 120, 394, 305},
};

TEST_F(MazeViewTest, FlatViewHasRowZeroAtTheTopAndColumnZeroAtTheLeft) {
  for (const CornerCase& carved : kCorners) {
    SCOPED_TRACE("block at (" + std::to_string(carved.left) + ", " + std::to_string(carved.top) +
                 ")");
    FillMazeImage(0);
    MarkBlock(carved.left, carved.top, 8);
    DrawPass();
    for (const CornerCase& corner : kCorners) {
      const Rgb expected = &corner == &carved ? Tint(0) : kBlack;
      EXPECT_TRUE(Near(ReadPixel(corner.pixelX, corner.pixelY), expected, 2))
          << "at " << corner.pixelX << ", " << corner.pixelY;
    }
  }
}

TEST_F(MazeViewTest, ShowsTheMazeAsItIsWhenDrawn) {
  FillMazeImage(0);
  DrawPass();
  MarkBlock(0, 0, 8);  // no refresh between: the pass uploads the image itself
  DrawPass();
  EXPECT_TRUE(Near(ReadPixel(5, 594), Tint(0), 2));
}

TEST_F(MazeViewTest, LeavesTheSquarePerspectiveAndTheFixedStatesForTheFlareScene) {
  FillMazeImage(255);
  DrawPass();
  EXPECT_EQ(GlInteger(GL_MATRIX_MODE), GL_MODELVIEW);
  ExpectSquarePerspectiveIn(400, 300);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A 4 x 4 texture of its own, standing for a flare sprite or the font.
class ForeignTexture {
 public:
  ForeignTexture() {
    glGenTextures(1, &m_Name);
    for (size_t i = 0; i < m_Pixels.size(); ++i) {
      m_Pixels[i] = static_cast<uint8_t>(i * 5 + 1);
    }
    glBindTexture(GL_TEXTURE_2D, m_Name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, m_Pixels.data());
  }
  void Bind() const { glBindTexture(GL_TEXTURE_2D, m_Name); }
  bool Intact() const {
    const TextureImage image = ReadTexture(m_Name);
    return image.width == 4 && image.height == 4 && image.rgb == m_Pixels;
  }

 private:
  GLuint m_Name = 0;
  std::vector<uint8_t> m_Pixels = std::vector<uint8_t>(4 * 4 * 3);
};

TEST_F(MazeViewTest, SetUpPassAndRefreshLeaveTheBoundTextureAlone) {
  const ForeignTexture other;
  FillMazeImage(255);
  other.Bind();
  InitMazeView();
  EXPECT_TRUE(other.Intact());
  MarkBlock(0, 0, 8);
  other.Bind();
  DrawPass();
  EXPECT_TRUE(other.Intact());
  other.Bind();
  RefreshMazeTexture();
  EXPECT_TRUE(other.Intact());
  EXPECT_TRUE(MazeTextureImage() == CopyMazeImage());
}

TEST_F(MazeViewTest, RepeatedSetUpKeepsImageAndQuadricAndStartsANewMaze) {
  const uint8_t* image = g_MazeImage;
  const GLUquadric* quadric = g_MazeQuadric;
  MarkBlock(0, 0, 8);
  const int resets = m_Seam.tickReads;
  InitMazeView();
  EXPECT_EQ(g_MazeImage, image);
  EXPECT_EQ(g_MazeQuadric, quadric);
  EXPECT_EQ(m_Seam.tickReads, resets + 1);
  EXPECT_EQ(CarvedCellCount(CopyMazeImage()), 0);
}

TEST_F(MazeViewTest, ShutdownReleasesImageQuadricAndTexture) {
  RefreshMazeTexture();
  ASSERT_TRUE(glIsTexture(kMazeTextureName));
  ShutdownMazeView();
  EXPECT_EQ(g_MazeImage, nullptr);
  EXPECT_EQ(g_MazeQuadric, nullptr);
  EXPECT_FALSE(glIsTexture(kMazeTextureName));
  ShutdownMazeView();  // a second time is harmless
}

class OddClientMazeViewTest : public MazeViewTest {
 protected:
  OddClientMazeViewTest() : MazeViewTest(801, 601) {}
};

TEST_F(OddClientMazeViewTest, LastColumnAndTopRowBelongToNoQuarter) {
  FillMazeImage(255);
  DrawPass();
  // The flat view fills its quarter up to row 599 (half-blended with the
  // black border of the clamped image there) ...
  const Rgb topRow = ReadPixel(5, 599);
  EXPECT_GT(topRow.r, kRed[0] / 2);
  EXPECT_GT(topRow.b, kBlue[0] / 2);
  EXPECT_TRUE(Near(ReadPixel(5, 600), kBlack, 0));
  // ... and the tilted square, near its lower edge, its quarter up to column 799.
  EXPECT_TRUE(Near(ReadPixel(799, 5), Tint(2), 2));
  EXPECT_TRUE(Near(ReadPixel(800, 5), kBlack, 0));
}

// A client under two pixels wide or high: every quarter has no size. The pass
// draws nothing, asks GL for nothing it refuses, and still leaves the square
// perspective for the flare scene.
struct ClientSize {
  int width;
  int height;
};

std::ostream& operator<<(std::ostream& out, const ClientSize& c) {
  return out << c.width << " x " << c.height;
}

class TinyClientMazeViewTest : public MazeViewTest,
                               public testing::WithParamInterface<ClientSize> {
 protected:
  TinyClientMazeViewTest() : MazeViewTest(GetParam().width, GetParam().height) {}
};

TEST_P(TinyClientMazeViewTest, QuartersOfNoSizeDrawNothingAndRaiseNoError) {
  FillMazeImage(255);
  while (glGetError() != GL_NO_ERROR) {
  }
  DrawPass();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(Near(ReadPixel(0, 0), kBlack, 0));

  ExpectSquarePerspectiveIn(GetParam().width / 2, GetParam().height / 2);
}

INSTANTIATE_TEST_SUITE_P(MazeViewTest, TinyClientMazeViewTest,
                         testing::Values(ClientSize{1, 1}, ClientSize{1, 600},
                                         ClientSize{800, 1}));

}  // namespace
