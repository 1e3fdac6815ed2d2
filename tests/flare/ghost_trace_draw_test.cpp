// The double-Gauss's ghosts as the program draws them, against the tests'
// own exact trace (tests/optics/exact_ghosts.h), which shares no code with
// the program: a mesh ghost lies on screen where the traced rays land, turned
// towards the light, and a ghost the trace shows cut by a rim far off the axis
// is a cat's eye on screen.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "flare/flare_textures.h"
#include "flare/ghost_mesh_draw.h"
#include "flare/lens_chain.h"
#include "optics/ghost_mesh.h"
#include "optics/lens_file.h"
#include "tests/flare/flare_gl.h"
#include "tests/optics/exact_ghosts.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/lens_presets.h"

namespace {

using trace::Fate;
using trace::Path;
using trace::TracedRay;
using trace::TraceSetup;

constexpr double kPi = 3.14159265358979323846;
constexpr int kGreen = 1;
constexpr double kFocalPx = 300.0 / 0.41421356237309503;  // 300 / tan 22.5 degrees

// The green channel's light, weighted by level: its centroid, and the lit
// pixels' extents along and across a direction.
struct Picture {
  double centreX = 0, centreY = 0, total = 0;
  int lit = 0;
};

Picture Measure(const BackBuffer& frame, int threshold) {
  Picture picture;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const int level = frame.at(x, y)[1];
      picture.total += level;
      picture.centreX += level * (x + 0.5);
      picture.centreY += level * (y + 0.5);
      picture.lit += level >= threshold;
    }
  }
  picture.centreX /= picture.total;
  picture.centreY /= picture.total;
  return picture;
}

class GhostAgainstTrace : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    char message[512] = "";
    ASSERT_TRUE(ReadLensFile(LensPresetPath("double-gauss-50").c_str(), &m_Lens, message,
                             sizeof message))
        << message;
    ASSERT_TRUE(UseLens(m_Lens));
    ASSERT_NE(LensGhostFits(), nullptr);
    glViewport(0, 0, 800, 600);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  }

  int GhostIndex(int back, int front) const {
    const GhostFitSystem& fits = *LensGhostFits();
    for (int g = 0; g < fits.count; ++g) {
      if (fits.ghosts[g].second == back && fits.ghosts[g].first == front) {
        return g;
      }
    }
    ADD_FAILURE() << "no ghost " << back << "-" << front;
    return 0;
  }

  // Draws ghost `ghost`'s green mesh alone, for a light at `theta` whose
  // direction on screen is `azimuth`, scaled so that its brightest vertex is
  // 0.9 of full; returns the frame.
  BackBuffer DrawGhost(int ghost, double theta, double azimuth) {
    const GhostFitSystem& fits = *LensGhostFits();
    const double pixelsPerMm = kFocalPx / fits.efl[kGreen];
    const GhostFrameInput input = {std::tan(theta), azimuth, LensIris(), pixelsPerMm};
    static GhostMesh mesh;  // large: kept off the stack
    BuildGhostMesh(fits, ghost, kGreen, input, &mesh);
    EXPECT_FALSE(mesh.empty);
    const GhostScreen screen = {400.0, 300.0, pixelsPerMm, azimuth};
    MakeFlareTextureWhenMissing(FlareTexture::Aperture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, FlareTextureGlName(FlareTexture::Aperture));
    BeginGhostMeshPass();
    DrawGhostMesh(mesh, kGreen, 0.9 / BrightestGhostVertex(mesh), screen, LensIris());
    EndGhostMeshPass();
    glDisable(GL_TEXTURE_2D);
    return ReadBackBuffer();
  }

  trace::GhostGrid Trace(int back, int front, double theta, double irisTurn, int side = 160) {
    const TraceSetup setup = trace::ChannelSetup(m_Lens, kGreen, LensFNumber(), irisTurn);
    return trace::TraceGhostGrid(setup, Path{back, front}, theta, side);
  }

  TestGlWindow m_Window;
  Lens m_Lens{};
};

// The brightest ghost at f/2 and 10 degrees, the light up and to the right at
// 30 degrees: its traced rays' centroid (each weighted by its transmission, as
// its light is) goes to the screen along the light's direction, its
// sideways offset a quarter turn clockwise of it; the drawn light's centroid
// lies within a pixel and a half of it, and the lit area within 15 % of the
// traced support's.
TEST_F(GhostAgainstTrace, AMeshGhostLiesWhereTheTracedRaysLand) {
  const double theta = 10.0 * kPi / 180.0, azimuth = 30.0 * kPi / 180.0;
  const trace::GhostGrid grid = Trace(6, 2, theta, azimuth - kPi / 2.0);
  double weight = 0, x = 0, y = 0;
  int kept = 0;
  for (const TracedRay& ray : grid.rays) {
    if (ray.fate == Fate::Kept) {
      weight += ray.transmission;
      x += ray.transmission * ray.landing.x;
      y += ray.transmission * ray.landing.y;
      ++kept;
    }
  }
  ASSERT_GT(kept, 1000);
  x /= weight;
  y /= weight;
  const double pixelsPerMm = kFocalPx / trace::FiguresOf(m_Lens).efl;
  // Towards the light: (cos, sin) of the azimuth; across it, clockwise: (sin, -cos).
  const double expectedX = 400 + pixelsPerMm * (y * std::cos(azimuth) + x * std::sin(azimuth));
  const double expectedY = 300 + pixelsPerMm * (y * std::sin(azimuth) - x * std::cos(azimuth));

  const BackBuffer frame = DrawGhost(GhostIndex(6, 2), theta, azimuth);
  DumpBackBuffer("ghost_6_2_against_trace");
  const Picture picture = Measure(frame, 8);
  EXPECT_NEAR(picture.centreX, expectedX, 1.5);
  EXPECT_NEAR(picture.centreY, expectedY, 1.5);
  trace::ImageMask mask = trace::EmptyMask(-40, 40, -40, 40, 400);
  trace::MarkGrid(grid, &mask);
  int cells = 0;
  for (unsigned char on : mask.on) {
    cells += on;
  }
  const double tracedPixels = cells * mask.cell * mask.cell * pixelsPerMm * pixelsPerMm;
  EXPECT_NEAR(picture.lit / tracedPixels, 1.0, 0.15);
}

// A ghost whose traced support at 20 degrees is cut by a rim into a cat's
// eye, markedly shorter along the light's direction than across it, where on
// the axis it is round: on screen (the light straight up) its lit pixels'
// height over width is the trace's within 10 %.
TEST_F(GhostAgainstTrace, AGhostTheTraceShowsCutByARimIsACatsEyeOnScreen) {
  const double theta = 20.0 * kPi / 180.0;
  int best = -1;
  double bestFlux = 0.0, bestRatio = 1.0;
  for (const Path& path : trace::GhostPaths(m_Lens)) {
    const TraceSetup setup = trace::ChannelSetup(m_Lens, kGreen, LensFNumber(), 0.0);
    const trace::GhostStats onAxis =
        trace::StatsOf(trace::TraceGhostGrid(setup, path, 0.0, 96), trace::FiguresOf(m_Lens).pupilRadius);
    const trace::GhostStats off =
        trace::StatsOf(trace::TraceGhostGrid(setup, path, theta, 96), trace::FiguresOf(m_Lens).pupilRadius);
    if (!onAxis.lit || !off.lit || off.rays < 500) {
      continue;
    }
    const double roundOnAxis = (onAxis.extent[3] - onAxis.extent[2]) / (onAxis.extent[1] - onAxis.extent[0]);
    const double ratio = (off.extent[3] - off.extent[2]) / (off.extent[1] - off.extent[0]);
    const double width = (off.extent[1] - off.extent[0]) * kFocalPx / trace::FiguresOf(m_Lens).efl;
    if (std::fabs(roundOnAxis - 1.0) < 0.05 && ratio < 0.75 && width > 40 && off.flux > bestFlux) {
      best = GhostIndex(path.back, path.front);
      bestFlux = off.flux;
      bestRatio = ratio;
    }
  }
  ASSERT_GE(best, 0) << "no ghost of the double-Gauss is a cat's eye at 20 degrees";
  const BackBuffer frame = DrawGhost(best, theta, kPi / 2.0);
  DumpBackBuffer("cats_eye_20_degrees");
  int left = 800, right = -1, bottom = 600, top = -1;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (frame.at(x, y)[1] >= 8) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
    }
  }
  ASSERT_GT(right, left);
  const double drawnRatio = static_cast<double>(top - bottom + 1) / (right - left + 1);
  EXPECT_NEAR(drawnRatio / bestRatio, 1.0, 0.10)
      << "ghost " << LensGhostFits()->ghosts[best].second << "-" << LensGhostFits()->ghosts[best].first;
  EXPECT_LT(drawnRatio, 0.8);
}

}  // namespace
