// A mesh left unshaded as too faint (BuildGhostMesh's `faintest`) must be one
// whose shaded vertices all stay under that level, and a mesh that is shaded
// must be the very mesh built without the bound: the picture does not change.
// Each ghost, channel and part of the double-Gauss is held at its own
// brightest vertex as the level (the tightest case: it must be drawn) and at
// the level the drawing uses, where the faint majority must be left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "flare/ghost_mesh_draw.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/lens_meshes.h"
#include "flare/lens_state.h"
#include "optics/ghost_mesh.h"
#include "optics/lens_file.h"
#include "tests/support/lens_presets.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Case {
  double fnumber;  // 0: the file's
  double degrees;
};
constexpr Case kCases[] = {{0.0, 0.0}, {0.0, 10.0}, {8.0, 10.0}, {16.0, 20.0}, {0.0, 30.0}};

bool SameMesh(const GhostMesh& a, const GhostMesh& b) {
  return a.empty == b.empty && a.side == b.side && a.flux == b.flux &&
         std::memcmp(a.vertices, b.vertices, sizeof(GhostMeshVertex) * a.side * a.side) == 0;
}

TEST(GhostMeshSkip, LeavesOutOnlyMeshesThatStayUnderTheLevel) {
  static Lens lens;
  static GhostMesh full, bounded;  // large: kept off the stack
  char message[512] = "";
  ASSERT_TRUE(ReadLensFile(LensPresetPath("double-gauss-50").c_str(), &lens, message, sizeof message))
      << message;
  ResetLensExposureState();
  ASSERT_TRUE(UseLens(lens));
  const GhostFitSystem& fits = *LensGhostFits();
  const double drawnLevel = kFaintestMeshLevel / LensGhostGain();
  int faint = 0, skipped = 0;
  for (const Case& c : kCases) {
    if (c.fnumber > 0.0) SetLensFNumber(c.fnumber);
    const GhostFrameInput input = {std::tan(c.degrees * kPi / 180.0), 0.5 * kPi, LensIris(),
                                   kDemoFocalPx / fits.efl[1]};
    for (int g = 0; g < fits.count; ++g) {
      for (int ch = 0; ch < kLensChannels; ++ch) {
        for (int part = 0; part < GhostPartCount(fits, g, ch, input.tanTheta, OpeningExtent(input.iris));
             ++part) {
          SCOPED_TRACE("f/" + std::to_string(c.fnumber) + " " + std::to_string(c.degrees) +
                       " degrees, ghost " + std::to_string(g) + " channel " + std::to_string(ch) +
                       " part " + std::to_string(part));
          BuildGhostMesh(fits, g, ch, input, &full, part);
          const double brightest = full.empty ? 0.0 : BrightestGhostVertex(full);
          for (const double level : {brightest, drawnLevel}) {
            BuildGhostMesh(fits, g, ch, input, &bounded, part, level);
            if (bounded.empty && !full.empty) {
              EXPECT_LT(brightest, level) << "left out, yet a vertex reaches the level";
            } else {
              EXPECT_TRUE(SameMesh(full, bounded)) << "shaded, yet not the mesh built without the bound";
            }
          }
          const bool tooFaint = !full.empty && brightest < drawnLevel;
          faint += tooFaint ? 1 : 0;
          skipped += tooFaint && bounded.empty ? 1 : 0;
        }
      }
    }
  }
  EXPECT_GT(faint, 0);
  EXPECT_GT(2 * skipped, faint) << skipped << " of " << faint << " meshes too faint to draw left out";
  StopUsingLens();
  ResetLensState();
}

}  // namespace
