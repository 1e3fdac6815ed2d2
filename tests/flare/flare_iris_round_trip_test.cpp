// A lens's flare printed as a flare file (--print-flare) and read back with
// --flare makes the same iris and star as the lens itself: for every preset in
// lenses/, the aperture and starburst textures on a real GL, level by level.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "flare/flare_chain.h"
#include "flare/flare_textures.h"
#include "flare/flare_watch.h"
#include "flare/lens_chain.h"
#include "flare/lens_watch.h"
#include "state/state.h"
#include "tests/support/gl_readback.h"
#include "tests/support/gl_window.h"
#include "tests/support/lens_presets.h"
#include "tests/support/scratch.h"

namespace {

struct IrisTextures {
  TextureImage aperture, star;
};

IrisTextures ReadIrisTextures() {
  return {ReadTexture(FlareTextureGlName(FlareTexture::Aperture)),
          ReadTexture(FlareTextureGlName(FlareTexture::Starburst))};
}

// The largest difference of one level between two images of one size.
int LargestDifference(const TextureImage& a, const TextureImage& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) {
    return 256;
  }
  int largest = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    largest = std::max(largest, std::abs(a.rgb[i] - b.rgb[i]));
  }
  return largest;
}

class FlareIrisRoundTrip : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Window.ok());
    MakeFlareTextureWhenMissing(FlareTexture::Aperture);
    MakeFlareTextureWhenMissing(FlareTexture::Starburst);
  }
  void TearDown() override { ResetProgramState(); }

  TestGlWindow m_Window;
  ScratchFolder m_Folder{"glarescope-iris-round-trip"};
};

// Stopped down (where the blades show) and at the stop the file starts at.
TEST_F(FlareIrisRoundTrip, EveryPresetsPrintedFlareMakesTheLensesApertureAndStar) {
  for (const std::string& name : LensPresetNames()) {
    for (const int stopsDown : {0, 3}) {
      SCOPED_TRACE(name + ", " + std::to_string(stopsDown) + " stops down");
      std::string said;
      ASSERT_TRUE(ReadLensIntoUse(LensPresetPath(name), &said)) << said;
      for (int i = 0; i < stopsDown; ++i) {
        StopDownLens();
      }
      const IrisTextures lens = ReadIrisTextures();
      const std::string printed = PrintedLensFlare();
      StopUsingLens();
      SetFlareAperture({16, 1.0, 0.0}, 0.3);  // something else in between: round and small
      const IrisTextures between = ReadIrisTextures();
      ASSERT_GT(LargestDifference(between.star, lens.star), 2) << "the test would prove nothing";

      const std::string file = m_Folder.file(name + ".toml");
      std::ofstream(file, std::ios::trunc) << printed;
      WatchFlareFile(file);
      PollFlareFile();
      EXPECT_STREQ(g_FlareFileMessage, "");
      const IrisTextures read = ReadIrisTextures();
      StopWatchingFlareFile();
      EXPECT_LE(LargestDifference(read.aperture, lens.aperture), 2);
      EXPECT_LE(LargestDifference(read.star, lens.star), 2);
    }
  }
}

}  // namespace
