// The lens flare on a real GL, judged from what reaches the rasteriser, the
// pixels and the GL state it leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/camera.h"
#include "scene/scene.h"
#include "tests/flare/flare_gl.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"

namespace {

constexpr int kSprites = 16;
constexpr int kLightSprites = 3;

class LensFlare : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    UseFlareTestState(m_Camera);
  }

  // Frames as the program draws them; the first one gives the planes that the
  // next one's frustum gate uses.
  void Frames(int count, OccluderDrawing scene = NoOccluders) {
    for (int i = 0; i < count; ++i) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      FlareFrame(m_Camera, scene);
    }
  }

  // One more frame, its flare in feedback mode: the sprites it would draw.
  std::vector<ScreenSprite> CaptureFrame(OccluderDrawing scene = NoOccluders) {
    return CaptureFlareFrame(m_Camera, scene);
  }

  static int Brightness(int x, int y) {
    const Rgb pixel = ReadPixel(x, y);
    return pixel.r + pixel.g + pixel.b;
  }

  TestGlWindow m_Window;
  Camera m_Camera;
};

// Turned 10 degrees to the right: the light is left of the centre and every
// sprite lies wholly inside the window, so none is clipped.
TEST_F(LensFlare, ThreeSpritesOnTheLightAndAChainToTheCentreOfTheView) {
  m_Camera.m_Heading = 10.0f;
  Frames(1);
  const auto sprites = CaptureFrame();
  const WindowPosition light = Project(m_Camera.m_LightSourcePos);
  ASSERT_LT(light.x, 390);
  ASSERT_EQ(sprites.size(), static_cast<size_t>(kSprites));

  double nearestToCentre = 1e9;
  for (int i = 0; i < kSprites; ++i) {
    SCOPED_TRACE(i);
    const ScreenSprite& s = sprites[i];
    EXPECT_TRUE(s.axisAligned);
    EXPECT_NEAR(s.right - s.left, s.top - s.bottom, 0.05);  // square on the screen
    if (i < kLightSprites) {
      EXPECT_NEAR(s.centreX, light.x, 0.05);
      EXPECT_NEAR(s.centreY, light.y, 0.05);
      continue;
    }
    // On the screen segment from the light's image to the view's centre.
    const double along = (s.centreX - light.x) / (400 - light.x);
    EXPECT_GT(along, 0.05);
    EXPECT_LT(along, 1.0 + 1e-4);
    EXPECT_NEAR(s.centreY, light.y + along * (300 - light.y), 0.05);
    EXPECT_EQ(s.alpha, 0.5f);
    nearestToCentre = std::min(nearestToCentre, std::hypot(s.centreX - 400.0, s.centreY - 300.0));
  }
  EXPECT_LT(nearestToCentre, 0.05);  // one element sits on the line of sight
  // The big ones first: the glow and the streaks outsize everything after them.
  EXPECT_GT(sprites[0].right - sprites[0].left, 4 * (sprites[2].right - sprites[2].left));
}

TEST_F(LensFlare, FieldsDescribeTheLineOfSightAtTheLightsDistance) {
  m_Camera.m_Heading = 10.0f;
  Frames(2);
  const Point3 light = m_Camera.m_LightSourcePos;
  EXPECT_NEAR(m_Camera.vLightSourceToCamera.m_Magnitude, 50.0f, 1e-4);
  EXPECT_NEAR(m_Camera.vLightSourceToCamera.z, 50.0f, 1e-4);
  const Point3 i = m_Camera.ptIntersect;
  EXPECT_NEAR(std::hypot(i.x, i.y, i.z), 50.0f, 1e-3);
  EXPECT_NEAR(i.x, 50 * std::sin(10 * M_PI / 180), 1e-3);
  EXPECT_NEAR(i.z, -50 * std::cos(10 * M_PI / 180), 1e-3);
  const Vector3& toIntersect = m_Camera.vLightSourceToIntersect;
  EXPECT_NEAR(toIntersect.m_Magnitude, 1.0f, 1e-5);
  // The last element drawn is at factor 0.975 along the way to ptIntersect.
  EXPECT_NEAR(m_Camera.ptElement.x, light.x + 0.975f * (i.x - light.x), 1e-3);
  EXPECT_NEAR(m_Camera.ptElement.z, light.z + 0.975f * (i.z - light.z), 1e-3);
}

// Turned 25 degrees the glows on the light stay clear of the centre, so the
// chain's end shows on its own.
TEST_F(LensFlare, AddsLightAroundTheLightAndAlongTheChainWithoutWritingDepth) {
  m_Camera.m_Heading = 25.0f;
  glClearColor(0.2f, 0.2f, 0.2f, 0);
  Frames(2);
  DumpBackBuffer("flare_spot_textures");
  const WindowPosition light = Project(m_Camera.m_LightSourcePos);
  const int lightX = static_cast<int>(light.x), lightY = static_cast<int>(light.y);
  const int background = 3 * 51;

  EXPECT_GT(Brightness(lightX, lightY), background + 300);
  EXPECT_GT(Brightness(400, 300), background + 60);  // the chain's end
  EXPECT_EQ(Brightness(700, 300), background);       // beyond the centre: nothing
  EXPECT_EQ(Brightness(400, 560), background);       // far off the chain
  // Additive: nothing anywhere is darker than the cleared picture.
  const std::vector<unsigned char> rgb = ReadBackBuffer().rgb;
  int darker = 0;
  for (unsigned char channel : rgb) {
    darker += channel < 51;
  }
  EXPECT_EQ(darker, 0);
  // The sprites leave the depth buffer as cleared.
  for (int x : {lightX, 200, 400}) {
    EXPECT_EQ(ReadDepth(x, lightY), 1.0f) << "x " << x;
  }
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(LensFlare, LookingStraightAtTheLightPutsEveryElementOnIt) {
  Frames(1);
  const auto sprites = CaptureFrame();
  ASSERT_EQ(sprites.size(), static_cast<size_t>(kSprites));
  for (const ScreenSprite& s : sprites) {
    EXPECT_NEAR(s.centreX, 400, 0.05);
    EXPECT_NEAR(s.centreY, 300, 0.05);
  }
  const Point3& e = m_Camera.ptElement;
  EXPECT_EQ(e.x, m_Camera.m_LightSourcePos.x);
  EXPECT_EQ(e.y, m_Camera.m_LightSourcePos.y);
  EXPECT_EQ(e.z, m_Camera.m_LightSourcePos.z);
  EXPECT_EQ(m_Camera.vLightSourceToIntersect.x, 0.0f);
  EXPECT_EQ(m_Camera.vLightSourceToIntersect.z, 0.0f);
}

Point3 Sentinel() { return P(123, 456, 789); }

TEST_F(LensFlare, OccludedLightDrawsNothingButRestoresTheFlareState) {
  m_Camera.m_Heading = 10.0f;
  Frames(1, DrawWallAhead);
  m_Camera.ptElement = Sentinel();
  m_Camera.ptIntersect = Sentinel();
  m_Camera.vLightSourceToCamera = Vector3();

  const auto sprites = CaptureFrame(DrawWallAhead);
  EXPECT_TRUE(sprites.empty());

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFlareScene(m_Camera, DrawWallAhead);
  m_Camera.ApplyView();
  const std::vector<unsigned char> before = ReadBackBuffer().rgb;
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  m_Camera.RenderLensFlare();
  EXPECT_TRUE(ReadBackBuffer().rgb == before) << "the flare drew over the wall";
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  EXPECT_EQ(m_Camera.ptElement.x, Sentinel().x);  // only the chain writes it
  EXPECT_NE(m_Camera.ptIntersect.x, Sentinel().x);
  EXPECT_NEAR(m_Camera.vLightSourceToCamera.m_Magnitude, 50.0f, 1e-4);
}

// Some state of the caller's that the flare must not touch when it gives up.
struct CallerState {
  bool blend, depthTest, texture;
  GLint blendSource, blendDestination, boundTexture;
  float colour[4];
  float modelView[16];

  static CallerState Read() {
    CallerState s{};
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.texture = glIsEnabled(GL_TEXTURE_2D);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
    glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundTexture);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView);
    return s;
  }
};

void ExpectSame(const CallerState& a, const CallerState& b) {
  EXPECT_EQ(a.blend, b.blend);
  EXPECT_EQ(a.depthTest, b.depthTest);
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_EQ(a.blendSource, b.blendSource);
  EXPECT_EQ(a.blendDestination, b.blendDestination);
  EXPECT_EQ(a.boundTexture, b.boundTexture);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.colour[i], b.colour[i]);
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(a.modelView[i], b.modelView[i]);
  }
}

TEST_F(LensFlare, LightOutsideTheFrustumTouchesNeitherGlNorTheFields) {
  m_Camera.m_Heading = 180.0f;  // the light is behind the camera
  Frames(1);
  m_Camera.vLightSourceToCamera.x = 5;
  m_Camera.vLightSourceToIntersect.y = 6;
  m_Camera.ptIntersect = Sentinel();
  m_Camera.ptElement = Sentinel();

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFlareScene(m_Camera, NoOccluders);
  m_Camera.ApplyView();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, FlareTextureGlName(FlareTexture::Halo));
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  const CallerState before = CallerState::Read();
  const auto sprites = CaptureSprites([&] { m_Camera.RenderLensFlare(); });
  m_Camera.RenderLensFlare();

  EXPECT_TRUE(sprites.empty());
  ExpectSame(CallerState::Read(), before);
  EXPECT_EQ(m_Camera.vLightSourceToCamera.x, 5.0f);
  EXPECT_EQ(m_Camera.vLightSourceToIntersect.y, 6.0f);
  EXPECT_EQ(m_Camera.ptIntersect.x, Sentinel().x);
  EXPECT_EQ(m_Camera.ptElement.x, Sentinel().x);
}

// Before the first plane update every sphere passes the gate, wherever the
// light is; it then depends on the depth test alone.
TEST_F(LensFlare, FirstFramePassesTheGateWithZeroPlanes) {
  m_Camera.m_Heading = 180.0f;
  glEnable(GL_BLEND);
  FlareFrame(m_Camera);
  EXPECT_NEAR(m_Camera.vLightSourceToCamera.m_Magnitude, 50.0f, 1e-4);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// With the program's own art: a picture to look at, and the same basic facts.
TEST_F(LensFlare, DrawsWithTheProgramsArt) {
  for (const FlareTextureKind& kind : kFlareTextures) {
    if (kind.artPath != nullptr && !LoadBitmapTexture(kind.artPath, FlareTextureGlName(kind.texture))) {
      GTEST_SKIP() << kind.artPath << " is missing";
    }
  }
  m_Camera.m_Heading = 15.0f;
  m_Camera.m_Pitch = -8.0f;
  Frames(2);
  DumpBackBuffer("flare_art");
  const WindowPosition light = Project(m_Camera.m_LightSourcePos);
  EXPECT_GT(Brightness(static_cast<int>(light.x), static_cast<int>(light.y)), 300);
  EXPECT_EQ(Brightness(790, 10), 0);
}

}  // namespace
