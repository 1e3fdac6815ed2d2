// Draws one ghost of a lens as the exact trace sees it: the histogram of its
// rays' flux over the pixels of the demo's 800 x 600 view, in red, green and
// blue, at the gain the program draws the lens's ghosts at (its exposure on
// the gain that needs no guessing, following the stop), placed and turned on
// the view as the program places them. A picture to set beside a crop of the
// program's frame (tools/frames.py), not a test.
//   build/tests/optics/ghost_histogram LENS.toml OUT.ppm BACK FRONT FNUMBER LIGHT_X LIGHT_Y [RAYS]
// LIGHT_X, LIGHT_Y: the light's pixel on the frame, from its top left (it
// sets the light's angle and direction). Writes a binary PPM and prints
// "CENTRE x y", the ghost's flux-weighted centre in the same pixels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "optics/auto_exposure.h"
#include "optics/ghost_fit.h"
#include "optics/lens_file.h"
#include "tests/optics/exact_ghosts.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct Options {
  const char* lens;
  const char* output;
  trace::Path path;
  double fnumber, lightX, lightY;
  int rays;
};

bool ReadOptions(int argc, char** argv, Options* o) {
  if (argc != 8 && argc != 9) return false;
  *o = {argv[1], argv[2], {std::atoi(argv[3]), std::atoi(argv[4])}, std::atof(argv[5]),
        std::atof(argv[6]), std::atof(argv[7]), argc == 9 ? std::atoi(argv[8]) : 1000};
  return o->path.front < o->path.back && o->fnumber > 0.0 && o->rays >= 16;
}

// The program's gain for the lens's ghosts at `fnumber` (AUTO, no EV steps).
double ProgramGain(const Lens& lens, double fnumber) {
  static GhostFitSystem fits;  // large: kept off the stack
  if (!BuildGhostFits(lens, &fits)) return 0.0;
  const double automatic = AutoGhostGain(fits, {lens.blades, lens.roundness, lens.rotation});
  const double stop = std::max(fnumber, fits.fullFNumber) / fits.fullFNumber;
  return lens.exposure * (automatic > 0.0 ? automatic : 1.0) * stop * stop;
}

struct Picture {
  std::vector<double> flux;  // per pixel and channel, T dA over the entrance (mm^2)
  double sum = 0.0, sumX = 0.0, sumY = 0.0;
};

// Adds channel `c`'s rays to `picture`: a landing (x, y) in mm, +y towards
// the light's image, goes to the view's centre plus (x, y) turned so that +y
// points at the light, times `pixelsPerMm`.
void AddChannel(const Options& o, const trace::GhostGrid& grid, int c, double pixelsPerMm,
                Picture* picture) {
  const double dx = o.lightX - kWidth / 2.0, dy = o.lightY - kHeight / 2.0;
  const double reach = std::hypot(dx, dy);
  const double ux = reach > 0.0 ? dx / reach : 0.0, uy = reach > 0.0 ? dy / reach : -1.0;
  for (const trace::TracedRay& ray : grid.rays) {
    if (ray.fate != trace::Fate::Kept) continue;
    // Towards the light: (ux, uy); across it, a quarter turn (on a frame whose y runs down).
    const double px = kWidth / 2.0 + pixelsPerMm * (ray.landing.y * ux - ray.landing.x * uy);
    const double py = kHeight / 2.0 + pixelsPerMm * (ray.landing.y * uy + ray.landing.x * ux);
    const int i = static_cast<int>(std::floor(px)), j = static_cast<int>(std::floor(py));
    if (i < 0 || i >= kWidth || j < 0 || j >= kHeight) continue;
    const double flux = ray.transmission * grid.step * grid.step;
    picture->flux[(static_cast<size_t>(j) * kWidth + i) * 3 + c] += flux;
    picture->sum += flux;
    picture->sumX += flux * (i + 0.5);
    picture->sumY += flux * (j + 0.5);
  }
}

// Writes `picture` as levels 255 x irradiance x gain, the irradiance a pixel's
// flux over its area on the image plane (1 / pixelsPerMm^2).
bool WritePpm(const char* path, const Picture& picture, double gain, double pixelsPerMm) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
  std::vector<unsigned char> bytes(picture.flux.size());
  for (size_t n = 0; n < bytes.size(); ++n) {
    const double level = 255.0 * gain * picture.flux[n] * pixelsPerMm * pixelsPerMm;
    bytes[n] = static_cast<unsigned char>(std::clamp(std::lround(level), 0L, 255L));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ReadOptions(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: ghost_histogram LENS.toml OUT.ppm BACK FRONT FNUMBER LIGHT_X LIGHT_Y [RAYS]\n");
    return 2;
  }
  static Lens lens;
  char message[512];
  if (!ReadLensFile(o.lens, &lens, message, sizeof message)) {
    std::fprintf(stderr, "%s\n", message);
    return 1;
  }
  const trace::LensFigures figures = trace::FiguresOf(lens);
  const double theta = std::atan(std::hypot(o.lightX - kWidth / 2.0, o.lightY - kHeight / 2.0) /
                                 trace::kViewFocalPixels);
  Picture picture;
  picture.flux.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0.0);
  for (int c = 0; c < 3; ++c) {
    const trace::TraceSetup setup = trace::ChannelSetup(lens, c, o.fnumber);
    AddChannel(o, trace::TraceGhostGrid(setup, o.path, theta, o.rays), c, figures.pixelsPerMm,
               &picture);
  }
  if (!WritePpm(o.output, picture, ProgramGain(lens, o.fnumber), figures.pixelsPerMm)) {
    std::fprintf(stderr, "%s: cannot be written\n", o.output);
    return 1;
  }
  if (picture.sum > 0.0) {
    std::printf("CENTRE %.1f %.1f\n", picture.sumX / picture.sum, picture.sumY / picture.sum);
  }
  return 0;
}
