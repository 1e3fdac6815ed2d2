/*
 * Builds the GL state, test textures and frames that the flare tests share, and turns what GL
 * feedback returns into sprites that can be measured. A captured frame clears the buffers, draws
 * the occluders normally, then runs only the flare step in feedback mode. The feedback triangles
 * are paired and each pair is reduced to one rectangle with its colour and corner texture
 * coordinates. These helpers act on the current GL context and its matrices, so a window must
 * exist first.
 */
#include "tests/flare/flare_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/support/gl_feedback.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/support/scratch.h"
#include "driver/bmp_writer/back_buffer_bmp.h"

GLTextureName MakeSpotTexture(float red, float green, float blue) {
  constexpr int kSide = 64;
  std::vector<unsigned char> texels(kSide * kSide * 3);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Texel centres map to -1..1 on both axes, so the spot is symmetric about the middle: x = 31
      // gives -0.016 and x = 32 gives +0.016.
      const double dx = (x + 0.5) / (kSide / 2) - 1, dy = (y + 0.5) / (kSide / 2) - 1;
      const double fall = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
      // Squared falloff: 243 at the four middle texels for a tint of 1, 63.75 halfway out, and 0
      // from radius 1 to the corners.
      const double level = 255.0 * fall * fall;
      unsigned char* texel = &texels[(y * kSide + x) * 3];
      // The tint must stay within 0..1, or the product no longer fits a byte.
      texel[0] = static_cast<unsigned char>(level * red);
      texel[1] = static_cast<unsigned char>(level * green);
      texel[2] = static_cast<unsigned char>(level * blue);
    }
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Only level 0 is uploaded, so the default mipmapped minifying filter would leave the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kSide, kSide, 0, GL_RGB, GL_UNSIGNED_BYTE,
               texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

void UseFlareTestState(Camera& camera) {
  UseWindowProjection();
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  camera.m_MaxHeadingStep = 1.0f;
  camera.m_MaxPitchStep = 1.0f;
  for (FlareTexture texture : {FlareTexture::HardGlow, FlareTexture::BigGlow, FlareTexture::Halo,
                                FlareTexture::Streaks}) {
    FlareTextureGlName(texture) = MakeSpotTexture(1, 1, 1);
  }
}

namespace {

// x, y, z, then red, green, blue, alpha, then s, t, r, q.

ScreenSprite SpriteFrom(const std::vector<FeedbackVertex>& vertices) {
  // Needs at least one vertex, since the colour is read from the first. The corner coordinates
  // stay 0 if no vertex lies in that quadrant.
  ScreenSprite sprite{};
  sprite.left = sprite.bottom = INFINITY;
  sprite.right = sprite.top = -INFINITY;
  for (const FeedbackVertex& v : vertices) {
    sprite.left = std::min(sprite.left, v.x);
    sprite.right = std::max(sprite.right, v.x);
    sprite.bottom = std::min(sprite.bottom, v.y);
    sprite.top = std::max(sprite.top, v.y);
  }
  sprite.centreX = (sprite.left + sprite.right) / 2;
  sprite.centreY = (sprite.bottom + sprite.top) / 2;
  sprite.axisAligned = true;
  for (const FeedbackVertex& v : vertices) {
    const bool onVerticalEdge =
        std::fabs(v.x - sprite.left) < 0.01f || std::fabs(v.x - sprite.right) < 0.01f;
    const bool onHorizontalEdge =
        std::fabs(v.y - sprite.bottom) < 0.01f || std::fabs(v.y - sprite.top) < 0.01f;
    // Each vertex must touch a vertical and a horizontal side of the bounds, within 0.01 pixel; a
    // sprite turned by 45 degrees touches only one.
    sprite.axisAligned = sprite.axisAligned && onVerticalEdge && onHorizontalEdge;
    if (v.x < sprite.centreX && v.y < sprite.centreY) {
      sprite.sLowerLeft = v.s;
      sprite.tLowerLeft = v.t;
    }
    if (v.x > sprite.centreX && v.y > sprite.centreY) {
      sprite.sUpperRight = v.s;
      sprite.tUpperRight = v.t;
    }
  }
  sprite.red = vertices[0].colour[0];
  sprite.green = vertices[0].colour[1];
  sprite.blue = vertices[0].colour[2];
  sprite.alpha = vertices[0].colour[3];
  return sprite;
}

}  // namespace

std::vector<ScreenSprite> CaptureSprites(const std::function<void()>& draw) {
  const Feedback feedback = CaptureFeedback(draw, 1 << 16);
  EXPECT_EQ(feedback.otherTokens, 0) << "sprites send only polygons";
  const std::vector<std::vector<FeedbackVertex>>& triangles = feedback.polygons;

  std::vector<ScreenSprite> sprites;
  // Triangles 0 and 1 make the first sprite, 2 and 3 the second; an odd one at the end is dropped.
  for (size_t t = 0; t + 1 < triangles.size(); t += 2) {
    std::vector<FeedbackVertex> both = triangles[t];
    both.insert(both.end(), triangles[t + 1].begin(), triangles[t + 1].end());
    sprites.push_back(SpriteFrom(both));
  }
  return sprites;
}

WindowPosition Project(const Point3& p) {
  WindowPosition position{};
  EXPECT_TRUE(ProjectToWindow(p, &position)) << "no window position";
  return position;
}

void FlareFrame(Camera& camera, OccluderDrawing scene) {
  DrawFlareScene(camera, scene);
  ViewAndFlare(camera);
}

void DrawWallAhead() {
  glBegin(GL_QUADS);
  glVertex3f(-10, -10, -20);
  glVertex3f(10, -10, -20);
  glVertex3f(10, 10, -20);
  glVertex3f(-10, 10, -20);
  glEnd();
}

std::vector<ScreenSprite> CaptureFlareFrame(Camera& camera, OccluderDrawing scene) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawFlareScene(camera, scene);
  // The scene is drawn before feedback starts because feedback mode rasterises nothing, and the
  // occluders have to reach the depth buffer.
  return CaptureSprites([&] { ViewAndFlare(camera); });
}

void DumpBackBuffer(const std::string& name) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const std::string path = ShotsFolder() + "/" + name + ".bmp";
  // A failed save is only reported, so it does not fail the test.
  if (!SaveBackBufferBmp(path, viewport[2], viewport[3])) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
  }
}
