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
#include <vector>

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
  // direction on screen is `azimuth`, its mean irradiance at `meanLevel` of
  // full (by default half, so that all but its faintest corners light a
  // pixel); returns the frame.
  BackBuffer DrawGhost(int ghost, double theta, double azimuth, double meanLevel = 0.5) {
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
    m_Brightness = meanLevel / mesh.meanIrradiance;
    DrawGhostMesh(mesh, kGreen, m_Brightness, screen, LensIris());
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
  double m_Brightness = 0.0;  // the last DrawGhost's: level (of full) per unit irradiance
};

// The traced support (the landed image of the grid's cells whose corners all
// get through) seen on screen: pixel (x, y) maps back to the image plane
// along the light's direction u = (cos, sin) of the azimuth and across it,
// v = u a quarter turn clockwise, and is on when that point is.
struct ScreenSupport {
  std::vector<bool> on;
  double centreX = 0, centreY = 0;
  int count = 0;
};

ScreenSupport TracedSupport(const trace::GhostGrid& grid, const trace::GhostStats& stats,
                            double pixelsPerMm, double azimuth) {
  const double margin = 0.1 * std::max(stats.extent[1] - stats.extent[0], stats.extent[3] - stats.extent[2]);
  trace::ImageMask mask = trace::EmptyMask(stats.extent[0] - margin, stats.extent[1] + margin,
                                           stats.extent[2] - margin, stats.extent[3] + margin, 600);
  trace::MarkGrid(grid, &mask);
  ScreenSupport support;
  support.on.assign(800 * 600, false);
  const double ux = std::cos(azimuth), uy = std::sin(azimuth);
  for (int py = 0; py < 600; ++py) {
    for (int px = 0; px < 800; ++px) {
      const double dx = (px + 0.5 - 400) / pixelsPerMm, dy = (py + 0.5 - 300) / pixelsPerMm;
      const double y = dx * ux + dy * uy, x = dx * uy - dy * ux;
      const int i = static_cast<int>(std::floor((x - mask.x0) / mask.cell));
      const int j = static_cast<int>(std::floor((y - mask.y0) / mask.cell));
      if (i >= 0 && j >= 0 && i < mask.side && j < mask.side && mask.on[j * mask.side + i]) {
        support.on[py * 800 + px] = true;
        support.centreX += px + 0.5;
        support.centreY += py + 0.5;
        ++support.count;
      }
    }
  }
  support.centreX /= support.count;
  support.centreY /= support.count;
  return support;
}

// The brightest ghost at f/2 and 10 degrees, the light up and to the right at
// 30 degrees: the pixels it lights are those of its traced support, turned
// towards the light, to an overlap (IoU) of 0.85, their centroid within two
// pixels of the support's (the fits' own figures, a little looser than the
// meshes' checks in tests/optics, with the pixels' edges on top).
TEST_F(GhostAgainstTrace, AMeshGhostLiesWhereTheTracedRaysLand) {
  const double theta = 10.0 * kPi / 180.0, azimuth = 30.0 * kPi / 180.0;
  const trace::GhostGrid grid = Trace(6, 2, theta, azimuth - kPi / 2.0);
  const trace::GhostStats stats = trace::StatsOf(grid, trace::FiguresOf(m_Lens).pupilRadius);
  ASSERT_GT(stats.rays, 1000);
  const double pixelsPerMm = kFocalPx / trace::FiguresOf(m_Lens).efl;
  const ScreenSupport traced = TracedSupport(grid, stats, pixelsPerMm, azimuth);

  const BackBuffer frame = DrawGhost(GhostIndex(6, 2), theta, azimuth);
  DumpBackBuffer("ghost_6_2_against_trace");
  int both = 0, either = 0, lit = 0;
  double centreX = 0, centreY = 0;
  for (int py = 0; py < 600; ++py) {
    for (int px = 0; px < 800; ++px) {
      const bool drawn = frame.at(px, py)[1] > 0, on = traced.on[py * 800 + px];
      both += drawn && on;
      either += drawn || on;
      if (drawn) {
        centreX += px + 0.5;
        centreY += py + 0.5;
        ++lit;
      }
    }
  }
  ASSERT_GT(lit, 0);
  EXPECT_GE(static_cast<double>(both) / either, 0.85);
  EXPECT_NEAR(centreX / lit, traced.centreX, 2.0);
  EXPECT_NEAR(centreY / lit, traced.centreY, 2.0);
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
    const double scale = kFocalPx / trace::FiguresOf(m_Lens).efl;  // px per mm
    const double width = (off.extent[1] - off.extent[0]) * scale;
    const bool onScreen = 400 + off.extent[0] * scale > 10 && 400 + off.extent[1] * scale < 790 &&
                          300 + off.extent[2] * scale > 10 && 300 + off.extent[3] * scale < 590;
    if (std::fabs(roundOnAxis - 1.0) < 0.05 && ratio < 0.75 && width > 40 && onScreen &&
        off.flux > bestFlux) {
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

// The traced irradiance on screen: each kept ray's flux (T times its cell's
// entrance area) into the pixel it lands on, over that pixel's area on the
// image plane, as a level (of full) at `brightness`; pixels as TracedSupport
// turns them, by the lower left.
std::vector<double> TracedLevels(const trace::GhostGrid& grid, double pixelsPerMm,
                                 double azimuth, double brightness) {
  std::vector<double> levels(800 * 600, 0.0);
  const double ux = std::cos(azimuth), uy = std::sin(azimuth);
  const double perRay = grid.step * grid.step * pixelsPerMm * pixelsPerMm * brightness;
  for (const TracedRay& ray : grid.rays) {
    if (ray.fate != Fate::Kept) continue;
    const double x = ray.landing.x, y = ray.landing.y;
    const int px = static_cast<int>(std::floor(400 + pixelsPerMm * (y * ux + x * uy)));
    const int py = static_cast<int>(std::floor(300 + pixelsPerMm * (y * uy - x * ux)));
    if (px >= 0 && px < 800 && py >= 0 && py < 600) {
      levels[py * 800 + px] += ray.transmission * perRay;
    }
  }
  return levels;
}

// The pixels lit (above 2 levels) further than a pixel from the support.
int LitOutside(const BackBuffer& frame, const ScreenSupport& support) {
  int outside = 0;
  for (int py = 1; py + 1 < 600; ++py) {
    for (int px = 1; px + 1 < 800; ++px) {
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          near = near || support.on[(py + dy) * 800 + px + dx];
        }
      }
      outside += !near && frame.at(px, py)[1] > 2;
    }
  }
  return outside;
}

// Drawn green levels against traced ones over 4 x 4 pixel blocks, each
// clipped at full as the eye sees it: the summed difference over the
// trace's sum, and the largest excess of a block's mean over the trace's.
struct BlockComparison {
  double difference, excess;
};

BlockComparison CompareBlocks(const BackBuffer& frame, const std::vector<double>& levels) {
  constexpr int kBlock = 4;
  double difference = 0.0, total = 0.0, excess = 0.0;
  for (int by = 0; by < 600; by += kBlock) {
    for (int bx = 0; bx < 800; bx += kBlock) {
      double drawn = 0.0, traced = 0.0;
      for (int py = by; py < by + kBlock; ++py) {
        for (int px = bx; px < bx + kBlock; ++px) {
          drawn += frame.at(px, py)[1] / 255.0;
          traced += std::min(1.0, levels[py * 800 + px]);
        }
      }
      difference += std::fabs(drawn - traced);
      total += traced;
      excess = std::max(excess, (drawn - traced) / (kBlock * kBlock));
    }
  }
  return {difference / total, excess};
}

// The brightest ghost wide open at 10 degrees folds its rays into a small
// four-cusped caustic inside its disc, and a faint sheet folds out past its
// rim. Drawn alone (its mean at a fifth of full), it lights nothing beyond a
// pixel outside its traced support, and its levels over 4 x 4 pixel blocks
// follow the trace's histogram across the fold: no block shows more than 15 %
// of full above the trace, and the blocks differ by 12 % of the trace's sum
// in all. (Each vertex's irradiance from the Jacobian at the vertex alone
// draws the fold as a star, blocks up to 23 % over; the cut by the clamped
// weight pokes 47 pixels of teeth out of the stretched sheet.)
TEST_F(GhostAgainstTrace, AFoldIsDrawnAsTheTraceShowsIt) {
  const double theta = 10.0 * kPi / 180.0, azimuth = 30.0 * kPi / 180.0;
  const trace::GhostGrid grid = Trace(6, 2, theta, azimuth - kPi / 2.0, 1200);
  const trace::GhostStats stats = trace::StatsOf(grid, trace::FiguresOf(m_Lens).pupilRadius);
  const double pixelsPerMm = kFocalPx / trace::FiguresOf(m_Lens).efl;
  const ScreenSupport traced = TracedSupport(grid, stats, pixelsPerMm, azimuth);

  const BackBuffer frame = DrawGhost(GhostIndex(6, 2), theta, azimuth, 0.2);
  DumpBackBuffer("fold_6_2");
  EXPECT_EQ(LitOutside(frame, traced), 0);
  const BlockComparison blocks =
      CompareBlocks(frame, TracedLevels(grid, pixelsPerMm, azimuth, m_Brightness));
  EXPECT_LT(blocks.excess, 0.15);
  EXPECT_LT(blocks.difference, 0.12);
}

}  // namespace
