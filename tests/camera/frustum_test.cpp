// The frustum planes against an independent oracle: a point is inside the
// view volume when its clip coordinates satisfy -w < x, y, z < w.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "camera/camera.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_window.h"

namespace {

// With all six planes equal, the test against six planes comes down to one, so a case can be
// worked out by hand.
void SetPlanes(Camera& camera, float a, float b, float c, float d) {
  for (auto& plane : camera.m_FrustumPlanes) {
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
  }
}

// ---- Plane tests on given planes (no GL) ------------------------------------

TEST(FrustumTests, ZeroPlanesRejectEveryPointAndPassEverySphere) {
  // A camera whose planes were never updated has signed distance 0 everywhere. A point needs a
  // distance above 0 and fails; a sphere needs one above -radius, and 0 > -1 passes.
  const Camera camera;
  const float centres[][3] = {{0, 0, 0}, {0, 0, -50}, {1e6f, -1e6f, 3}};
  for (const auto& c : centres) {
    EXPECT_FALSE(camera.PointInFrustum(c[0], c[1], c[2]));
    EXPECT_FALSE(camera.SphereInFrustum(c[0], c[1], c[2], 0.0f));  // radius 0: the point test
    EXPECT_TRUE(camera.SphereInFrustum(c[0], c[1], c[2], 1.0f));
    EXPECT_TRUE(camera.SphereInFrustum(c[0], c[1], c[2], 1e-6f));
  }
}

struct PlaneCase {
  float x, y, z, radius;  // radius < 0: the point test
  bool inside;
};

class OnePlane : public testing::TestWithParam<PlaneCase> {};

// All six planes (0, 0, -1, -1): inside is z < -1, a point on the plane is out.
TEST_P(OnePlane, StrictSignedDistance) {
  Camera camera;
  SetPlanes(camera, 0, 0, -1, -1);
  const PlaneCase& c = GetParam();
  // The same position as a Point3, since the overloads taking a point and those taking coordinates
  // must agree.
  Point3 p;
  p.x = c.x;
  p.y = c.y;
  p.z = c.z;
  if (c.radius < 0) {
    EXPECT_EQ(camera.PointInFrustum(c.x, c.y, c.z), c.inside);
    EXPECT_EQ(camera.PointInFrustum(p), c.inside);
  } else {
    EXPECT_EQ(camera.SphereInFrustum(c.x, c.y, c.z, c.radius), c.inside);
    EXPECT_EQ(camera.SphereInFrustum(p, c.radius), c.inside);
  }
}

// The signed distance is -z - 1. At z = -2 it is 1, inside; at z = -1 it is 0, out. With radius 1
// it must exceed -1: z = 0 gives exactly -1 and fails, z = -0.5 gives -0.5 and passes.
INSTANTIATE_TEST_SUITE_P(FrustumTests, OnePlane,
                         testing::Values(PlaneCase{0, 0, -2, -1, true},
                                         PlaneCase{0, 0, -1, -1, false},
                                         PlaneCase{5, -5, -1.001f, -1, true},
                                         PlaneCase{0, 0, 0, 1, false},  // touches from outside
                                         PlaneCase{0, 0, -0.5f, 1, true},
                                         PlaneCase{0, 0, 3, 1, false}));

// ---- Planes from real GL matrices --------------------------------------------

class FrustumOnGl : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Window.ok()); }

  // The order matters: the modelView calls act on whatever matrix mode and matrix UseProjection
  // leaves behind.
  static void SetMatrices(const std::function<void()>& projection,
                          const std::function<void()>& modelView) {
    UseProjection(projection);
    modelView();
  }

  TestGlWindow m_Window;
};

TEST_F(FrustumOnGl, PlanesOfA90DegreePerspective) {
  SetMatrices([] { gluPerspective(90.0, 1.0, 1.0, 100.0); }, [] {});
  // At 90 degrees the side planes lean 45 degrees and pass through the eye, so their normals are
  // made of +-sqrt(0.5) and their offsets are 0. The rows are right, left, bottom, top, far and
  // near, with normals pointing inwards.
  const float h = std::sqrt(0.5f);
  const float expected[6][4] = {{-h, 0, -h, 0}, {h, 0, -h, 0},   {0, h, -h, 0},
                                {0, -h, -h, 0}, {0, 0, 1, 100},  {0, 0, -1, -1}};
  // Both updates must give the same planes here. Each gets its own camera, so neither can pass on
  // planes the other left.
  for (void (Camera::*update)() : {&Camera::UpdateFrustum, &Camera::UpdateFrustumFast}) {
    Camera camera;
    (camera.*update)();
    for (int i = 0; i < 6; ++i) {
      for (int c = 0; c < 4; ++c) {
        // Relative for large entries and absolute for small ones: 1e-3 for the far offset of 100,
        // 1e-5 for the rest.
        const float tolerance = 1e-5f * std::max(1.0f, std::fabs(expected[i][c]));
        EXPECT_NEAR(camera.m_FrustumPlanes[i][c], expected[i][c], tolerance) << i << "," << c;
      }
    }
    EXPECT_TRUE(camera.PointInFrustum(0, 0, -10));
    EXPECT_FALSE(camera.PointInFrustum(0, 0, -0.5f));
    EXPECT_TRUE(camera.SphereInFrustum(0, 0, -0.5f, 1));
    EXPECT_FALSE(camera.PointInFrustum(20, 0, -10));
    // The right plane gives (10 - 20) * 0.707 = -7.07, below -1, so even the sphere is out. At z =
    // -0.5 the near plane gives -0.5, so there the sphere still reaches in.
    EXPECT_FALSE(camera.SphereInFrustum(20, 0, -10, 1));
    EXPECT_FALSE(camera.PointInFrustum(0, 0, -102));
    EXPECT_FALSE(camera.SphereInFrustum(0, 0, -102, 1));
  }
}

struct ViewCase {
  const char* name;
  // Stored as callables because the cases are created before a window exists; the GL calls must
  // wait until the test has a context.
  std::function<void()> projection;
  std::function<void()> modelView;
  bool perspectiveForm;  // the fast update is exact only for these
  float eye[3];          // points are sampled around here
  // Half the side of the sampled cube: each coordinate is drawn from the centre's value minus
  // reach to plus reach.
  float reach;
};

// The oracle: clip coordinates of p under the matrices GL holds, in double.
// `nearBoundary` is set when float planes could not be expected to agree.
bool InsideByClipCoordinates(const double proj[16], const double model[16], const double p[3],
                             bool* nearBoundary) {
  double eye[4], clip[4];
  for (int r = 0; r < 4; ++r) {
    // Column-major product with p taken as a point, so the translation in elements 12 to 14 is
    // added whole.
    eye[r] = model[r] * p[0] + model[4 + r] * p[1] + model[8 + r] * p[2] + model[12 + r];
  }
  for (int r = 0; r < 4; ++r) {
    clip[r] = proj[r] * eye[0] + proj[4 + r] * eye[1] + proj[8 + r] * eye[2] + proj[12 + r] * eye[3];
  }
  const double w = clip[3];
  // The margin ends up as the smallest gap to a face of the clip volume, or |w| itself if that is
  // smaller; size scales the threshold. With clip x = 9.999, y = z = 0 and w = 10 the gap is 0.001
  // and the threshold about 0.002, so the point is skipped.
  double margin = std::fabs(w), size = std::fabs(w);
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    margin = std::min(margin, std::fabs(std::fabs(clip[i]) - std::fabs(w)));
    size += std::fabs(clip[i]);
    // For w <= 0 no value lies between -w and w, so points behind the eye come out as outside
    // without a test of their own.
    inside = inside && -w < clip[i] && clip[i] < w;
  }
  *nearBoundary = margin < 1e-4 * size + 1e-6;
  return inside;
}

class FrustumOracle : public FrustumOnGl, public testing::WithParamInterface<ViewCase> {
 protected:
  // Compares a plane update with the oracle on random points; returns how many
  // points the oracle called inside.
  int CompareWithOracle(void (Camera::*update)()) {
    const ViewCase& c = GetParam();
    SetMatrices(c.projection, c.modelView);
    // The planes are computed from the matrices GL holds at the call, so the update has to follow
    // SetMatrices, and nothing may change the matrices before the oracle reads them.
    Camera camera;
    (camera.*update)();
    double proj[16], model[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);

    // A fixed seed, so a failing point turns up again on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> offset(-c.reach, c.reach);
    int inside = 0;
    for (int i = 0; i < 4000; ++i) {
      const float p[3] = {c.eye[0] + offset(random), c.eye[1] + offset(random),
                          c.eye[2] + offset(random)};
      // The oracle gets the float coordinates widened to double, and so judges exactly the point
      // the camera is asked about.
      const double pd[3] = {p[0], p[1], p[2]};
      bool nearBoundary = false;
      const bool expected = InsideByClipCoordinates(proj, model, pd, &nearBoundary);
      if (nearBoundary) {
        continue;
      }
      inside += expected;
      EXPECT_EQ(camera.PointInFrustum(p[0], p[1], p[2]), expected)
          << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
      if (expected) {
        // Checked in one direction only: a point inside has its sphere inside, but a sphere around
        // an outside point may still reach in.
        EXPECT_TRUE(camera.SphereInFrustum(p[0], p[1], p[2], 0.5f));
      }
    }
    return inside;
  }
};

TEST_P(FrustumOracle, FullUpdateAgreesWithClipCoordinates) {
  // The count guards against an empty success: if hardly any sample fell inside, the comparison
  // would show little.
  EXPECT_GT(CompareWithOracle(&Camera::UpdateFrustum), 100);
}

TEST_P(FrustumOracle, FastUpdateMatchesTheFullOneOnlyForThePerspectiveForm) {
  const ViewCase& c = GetParam();
  SetMatrices(c.projection, c.modelView);
  Camera full, fast;
  full.UpdateFrustum();
  fast.UpdateFrustumFast();
  float largestDifference = 0;
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < 4; ++k) {
      const float d = std::fabs(full.m_FrustumPlanes[i][k] - fast.m_FrustumPlanes[i][k]);
      // std::max would drop a NaN, since comparing with it is false; as infinity it stays in the
      // result and fails the perspective cases.
      largestDifference = std::max(largestDifference, std::isnan(d) ? INFINITY : d);
    }
  }
  if (c.perspectiveForm) {
    EXPECT_LT(largestDifference, 1e-4f);
    EXPECT_GT(CompareWithOracle(&Camera::UpdateFrustumFast), 100);
  } else {
    // The fast update has to be clearly wrong here. If it is ever extended to such projections,
    // this expectation and the perspectiveForm flags must change with it.
    EXPECT_GT(largestDifference, 1e-2f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FrustumTests, FrustumOracle,
    testing::Values(
        ViewCase{"WindowPerspective", [] { gluPerspective(45.0, 800.0 / 600.0, 1.0, 1000.0); },
                 [] {}, true, {0, 0, -60}, 80},
        ViewCase{"MazePerspectiveTurnedAndMoved",
                 [] { gluPerspective(45.0, 1.0, 0.1, 500.0); },
                 [] {
                   // GL applies the last call to a point first: translate, turn about y, then
                   // about x. The eye is therefore where the translation gives 0, at (3, -1, -5),
                   // which is the centre of the samples.
                   glRotatef(20, 1, 0, 0);
                   glRotatef(-35, 0, 1, 0);
                   glTranslatef(-3, 1, 5);
                 },
                 true, {3, -1, -5}, 40},
        ViewCase{"Orthographic", [] { glOrtho(-10, 10, -5, 5, 1, 50); },
                 [] {
                   glRotatef(30, 0, 1, 0);
                   glTranslatef(0, 0, -2);
                 },
                 false, {0, 0, -20}, 30},
        ViewCase{"OffCentreFrustum", [] { glFrustum(-1, 3, -1, 1, 2, 60); },
                 [] { glRotatef(-15, 1, 0, 0); }, false, {10, 0, -30}, 40}),
    [](const testing::TestParamInfo<ViewCase>& param) { return param.param.name; });

}  // namespace
