// Construction zeroes the whole record, as the static g_Camera starts; the
// destructor deletes the named textures only while a context is current.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "app/app.h"
#include "camera/camera.h"
#include "platform/platform.h"
#include "tests/support/gl_window.h"

namespace {

void ExpectZero(const Point3& p) {
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
}

void ExpectZero(const Vector3& v) {
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(v.m_Magnitude, 0.0f);
}

TEST(CameraLifetime, ConstructionZeroesEveryMemberEvenOnDirtyStorage) {
  alignas(Camera) unsigned char storage[sizeof(Camera)];
  std::memset(storage, 0xA5, sizeof storage);
  Camera* camera = new (storage) Camera;

  ExpectZero(camera->vLightSourceToCamera);
  ExpectZero(camera->vLightSourceToIntersect);
  ExpectZero(camera->ptIntersect);
  ExpectZero(camera->ptElement);
  EXPECT_EQ(camera->m_StreaksTexture, 0u);
  EXPECT_EQ(camera->m_HaloTexture, 0u);
  EXPECT_EQ(camera->m_HardGlowTexture, 0u);
  EXPECT_EQ(camera->m_BigGlowTexture, 0u);
  for (const auto& plane : camera->m_FrustumPlanes) {
    for (float coefficient : plane) {
      EXPECT_EQ(coefficient, 0.0f);
    }
  }
  ExpectZero(camera->m_LightSourcePos);
  EXPECT_EQ(camera->m_MaxPitchStep, 0.0f);
  EXPECT_EQ(camera->m_MaxHeadingStep, 0.0f);
  EXPECT_EQ(camera->m_Heading, 0.0f);
  EXPECT_EQ(camera->m_Pitch, 0.0f);
  EXPECT_EQ(camera->m_MaxForwardSpeed, 0.0f);
  EXPECT_EQ(camera->m_ForwardSpeed, 0.0f);
  ExpectZero(camera->m_Position);
  ExpectZero(camera->m_DirectionVector);
  camera->~Camera();
}

class CameraTextures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    glGenTextures(5, m_Names);
    for (GLuint name : m_Names) {
      glBindTexture(GL_TEXTURE_2D, name);  // a name becomes a texture when bound
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  Camera* CameraNamingFirstFour() {
    auto* camera = new Camera;
    camera->m_HardGlowTexture = m_Names[0];
    camera->m_HaloTexture = m_Names[1];
    camera->m_BigGlowTexture = m_Names[2];
    camera->m_StreaksTexture = m_Names[3];
    return camera;
  }

  TestGlWindow m_Window;
  GLuint m_Names[5] = {};
};

TEST_F(CameraTextures, DestructionDeletesExactlyTheFourItNames) {
  delete CameraNamingFirstFour();
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(glIsTexture(m_Names[i])) << "texture " << i;
  }
  EXPECT_TRUE(glIsTexture(m_Names[4]));
}

TEST_F(CameraTextures, ZeroNamesDeleteNothing) {
  delete new Camera;
  for (GLuint name : m_Names) {
    EXPECT_TRUE(glIsTexture(name));
  }
}

TEST_F(CameraTextures, WithoutACurrentContextNothingIsDeleted) {
  Camera* camera = CameraNamingFirstFour();
  ASSERT_TRUE(PlatformReleaseCurrent());
  ASSERT_FALSE(PlatformHasCurrentContext());
  delete camera;
  ASSERT_TRUE(PlatformMakeCurrent(g_hDC, g_hRC));
  for (GLuint name : m_Names) {
    EXPECT_TRUE(glIsTexture(name));
  }
}

}  // namespace
