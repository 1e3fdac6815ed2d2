// The gain that needs no guessing, against what the physics says of it: the
// brightest green ghost of the exact trace shows the target level on screen,
// its flux over the area it covers (each point once, however many layers a
// fold lays there: they add up on screen); a lens scaled in every length
// draws the same ghosts on its own image, so it gets the same gain; and with the exposure following the stop (AUTO), four
// stops down leave the ghosts' summed flux times their gain at least as high
// as wide open (an unclipped ghost's flux falls with the stop's area, 16
// times, which the gain makes up; a ghost the rims clipped wide open loses
// less).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "optics/auto_exposure.h"
#include "optics/ghost_mesh.h"
#include "optics/lens_file.h"
#include "tests/optics/exact_ghosts.h"
#include "tests/support/lens_presets.h"

namespace {

constexpr int kGreen = 1;
constexpr double kPi = 3.14159265358979323846;
constexpr int kCoarseRays = 96, kFineRays = 400;  // a side of a ghost's ray grid
constexpr size_t kFineGhosts = 3;
constexpr int kSupportCells = 200;  // a side of the raster its support is counted on

GhostFitSystem& Fits() {
  static GhostFitSystem fits;  // large: kept off the stack
  return fits;
}

ApertureShape ShapeOf(const Lens& lens) { return {lens.blades, lens.roundness, lens.rotation}; }

// The mean irradiance (flux over support, in units of the light's irradiance
// on the entrance plane) of ghost `path` of the green `setup`, the light
// kAutoExposureTan off the axis, from `rays` a side; 0 when no ray lands.
double TracedMean(const trace::TraceSetup& setup, const trace::LensFigures& figures,
                  trace::Path path, int rays) {
  const trace::GhostGrid grid =
      trace::TraceGhostGrid(setup, path, std::atan(kAutoExposureTan), rays);
  const trace::GhostStats stats = trace::StatsOf(grid, figures.pupilRadius);
  if (!stats.lit) return 0.0;
  trace::ImageMask support = trace::EmptyMask(stats.extent[0], stats.extent[1], stats.extent[2],
                                              stats.extent[3], kSupportCells);
  trace::MarkGrid(grid, &support);
  const auto cells = std::count(support.on.begin(), support.on.end(), 1);
  const double area = static_cast<double>(cells) * support.cell * support.cell;
  return area > 0.0 ? stats.flux * kPi * figures.pupilRadius * figures.pupilRadius / area : 0.0;
}

// The largest traced mean of the green ghosts of `lens` wide open: every
// ghost on a coarse grid, the few brightest again on a fine one (a coarse
// grid's support loses part of a cell along its edge).
double BrightestTracedGreenMean(const Lens& lens) {
  const trace::LensFigures figures = trace::FiguresOf(lens);
  const trace::TraceSetup setup = trace::ChannelSetup(lens, kGreen, figures.fullFNumber);
  std::vector<std::pair<double, trace::Path>> coarse;
  for (const trace::Path& path : trace::GhostPaths(lens)) {
    coarse.push_back({TracedMean(setup, figures, path, kCoarseRays), path});
  }
  const size_t fine = std::min(coarse.size(), kFineGhosts);
  std::partial_sort(coarse.begin(), coarse.begin() + fine, coarse.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  double brightest = 0.0;
  for (size_t i = 0; i < fine; ++i) {
    brightest = std::max(brightest, TracedMean(setup, figures, coarse[i].second, kFineRays));
  }
  return brightest;
}

// A plano-convex singlet behind a round stop: its one ghost is cut by the
// stop alone, so the aperture texture, not the mesh's weights, draws its edge.
std::string SingletText() {
  std::ifstream file(std::string(GLARESCOPE_SOURCE_DIR) + "/tests/optics/lenses/plano-convex-singlet.toml");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The presets and the singlet, by name.
std::vector<std::pair<std::string, Lens>> GainLenses() {
  std::vector<std::pair<std::string, Lens>> lenses;
  for (const std::string& name : LensPresetNames()) {
    lenses.push_back({name, ReadLensPreset(name)});
  }
  Lens singlet{};
  char message[256];
  const std::string text = SingletText();
  EXPECT_TRUE(ParseLensFile(text.data(), text.size(), "singlet.toml", &singlet, message, sizeof message))
      << message;
  lenses.push_back({"singlet", singlet});
  return lenses;
}

TEST(AutoExposure, TheBrightestTracedGreenGhostShowsTheTargetLevel) {
  for (const auto& [name, lens] : GainLenses()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(BuildGhostFits(lens, &Fits()));
    const double level = AutoGhostGain(Fits(), ShapeOf(lens)) * BrightestTracedGreenMean(lens);
    EXPECT_NEAR(level, kAutoExposureLevel, 0.10 * kAutoExposureLevel);
  }
}

TEST(AutoExposure, EveryPresetGetsAGainAndAScaledLensTheSame) {
  for (const std::string& name : LensPresetNames()) {
    SCOPED_TRACE(name);
    Lens lens = ReadLensPreset(name);
    ASSERT_TRUE(BuildGhostFits(lens, &Fits()));
    const double gain = AutoGhostGain(Fits(), ShapeOf(lens));
    EXPECT_GT(gain, 0.0);
    EXPECT_TRUE(std::isfinite(gain));
    for (int i = 0; i < lens.count; ++i) {
      lens.surfaces[i].radius *= 2.0;
      lens.surfaces[i].thickness *= 2.0;
      lens.surfaces[i].diameter *= 2.0;
    }
    ASSERT_TRUE(BuildGhostFits(lens, &Fits()));
    EXPECT_NEAR(AutoGhostGain(Fits(), ShapeOf(lens)), gain, 0.02 * gain);
  }
}

constexpr double kStopDownDegrees = 5.0;

// The green ghosts' flux summed, kStopDownDegrees off the axis, at `areaRatio`
// of the full opening's area: every part each ghost is drawn in.
double SummedFlux(const ApertureShape& shape, double areaRatio) {
  static GhostMesh mesh;
  GhostFrameInput input;
  input.tanTheta = std::tan(kStopDownDegrees * 3.14159265358979323846 / 180.0);
  input.azimuth = 1.5707963267948966;
  input.iris = OpenIris(shape, Fits().fullStopRadius, areaRatio);
  input.pixelsPerMm = kAutoExposureFocalPixels / Fits().efl[kGreen];
  double flux = 0.0;
  for (int ghost = 0; ghost < Fits().count; ++ghost) {
    for (int part = 0; part < GhostPartCount(Fits(), ghost, kGreen, input.tanTheta); ++part) {
      BuildGhostMesh(Fits(), ghost, kGreen, input, &mesh, part);
      flux += mesh.empty ? 0.0 : mesh.flux;
    }
  }
  return flux;
}

// The same as the exact trace has it, at f-number `fnumber`.
double TracedSummedFlux(const Lens& lens, double fnumber) {
  const trace::LensFigures figures = trace::FiguresOf(lens);
  const trace::TraceSetup setup = trace::ChannelSetup(lens, kGreen, fnumber);
  double flux = 0.0;
  for (const trace::Path& path : trace::GhostPaths(lens)) {
    const trace::GhostGrid grid =
        trace::TraceGhostGrid(setup, path, kStopDownDegrees * 3.14159265358979323846 / 180.0, 128);
    flux += trace::StatsOf(grid, figures.pupilRadius).flux;
  }
  return flux;
}

// Four stops down in AUTO (N four times N_full, 1/16 of the area, the gain
// 16 times) the ghosts' flux times the gain holds up as the trace's does: not
// always all of it, for a ghost's light need not be spread evenly over the
// opening (the double-Gauss's brightest, 10-6, is brightest at the opening's
// edge, where its reflection inside the last element nears total reflection),
// but the meshes lose no more of it than the trace does.
TEST(AutoExposure, FourStopsDownTheGhostsFluxTimesTheirGainHoldsUpAsTraced) {
  for (const std::string& name : LensPresetNames()) {
    SCOPED_TRACE(name);
    const Lens lens = ReadLensPreset(name);
    ASSERT_TRUE(BuildGhostFits(lens, &Fits()));
    const double wide = SummedFlux(ShapeOf(lens), 1.0);
    ASSERT_GT(wide, 0.0);
    const double stopped = SummedFlux(ShapeOf(lens), 1.0 / 16.0) * 16.0;
    const double full = trace::FiguresOf(lens).fullFNumber;
    const double traced = TracedSummedFlux(lens, 4.0 * full) * 16.0 / TracedSummedFlux(lens, full);
    EXPECT_GE(stopped / wide, traced - 0.03)
        << "wide open " << wide << ", four stops down " << stopped << "; traced ratio " << traced;
  }
}

}  // namespace
