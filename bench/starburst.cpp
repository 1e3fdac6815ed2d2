// One starburst recompute, as an f-stop key makes it: the aperture's
// transform, the three colours' tone-mapped copies and the texture upload
// into the program's own window, finished with glFinish.
//
//   bench_starburst [COUNT]
//
// Steps through the full stops from f/2 to f/22 and back COUNT times (default
// 60), then prints the milliseconds of a recompute:
//   median_ms=... max_ms=...
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "bench/bench_scene.h"
#include "camera/camera.h"
#include "flare/flare_textures.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  InstallBenchSeam(Scenario::MazeFlare);
  if (!OpenBenchWindow()) {
    return 1;
  }
  SettleProgram(10);
  // Made as the first sprite that draws it makes it; only a made texture is remade.
  MakeFlareTextureWhenMissing(FlareTexture::Starburst);
  std::vector<double> milliseconds;
  for (int i = 0; i < count; ++i) {
    const int stop = i % 14 < 7 ? i % 14 : 14 - i % 14;  // 0..7 and back: f/2 .. f/22
    const double opening = std::pow(0.5, 0.5 * stop);
    const double start = BenchSeconds();
    SetFlareAperture(g_FlareAperture, opening);
    glFinish();
    milliseconds.push_back(1000.0 * (BenchSeconds() - start));
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("median_ms=%.3f max_ms=%.3f\n", milliseconds[milliseconds.size() / 2],
              milliseconds.back());
  DestroyMainWindow();
  return 0;
}
