// Measures the ghosts' fits and meshes of a lens file against the program's
// own 3-D trace: the fitting time; per ghost and channel the fit's misses on
// its own rays; and per ghost, stop and angle the mesh's vertices against
// rays traced from the same entrance points (landing px at the demo's scale,
// stop misses as a share of the full stop), and its flux against the traced
// flux. A measurement for docs/OPTICS.md, not a test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "optics/ghost_mesh.h"
#include "optics/lens_file.h"
#include "optics/trace3d.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Pixels per unit of tangent, equal to 300 / tan(22.5 degrees) to two decimals.
constexpr double kFPx = 724.26;

// Picks one actual value by rank without interpolating: the median of 1, 2, 3, 4 is 3, at index 2.
// The index is clamped to the last value, and with 100 values or fewer the 0.99 quantile is simply
// the largest. Empty input gives 0, so a printed 0 can also mean that nothing was compared.
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + at, v.end());
  return v[at];
}

// The traced flux of a ghost over a fine grid of the front aperture.
double TracedFlux(const Lens& lens, const GhostFitSystem& s, const TraceRoute& route,
                  const TraceClips& clips, double t, const double* box) {
  // Samples cell centres, 240 x 240 rays, each landed ray standing for its whole cell; the box is
  // ordered x low, x high, y low, y high.
  constexpr int n = 240;
  TraceResult r;
  double sum = 0.0;
  const double dx = (box[1] - box[0]) / n, dy = (box[3] - box[2]) / n;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (TraceRay3d(lens, route, clips, box[0] + (i + 0.5) * dx, box[2] + (j + 0.5) * dy, t,
                     &r) == TraceFate::Landed)
        sum += r.transmission * dx * dy;
  // Dividing by the pupil's area makes the flux a share of the light entering the pupil: a
  // transmission of 0.001 over half that area gives 0.0005.
  return sum / (3.14159265358979323846 * s.pupilRadius * s.pupilRadius);
}

// The restricting or grazing edge: its surface and floor, or nothing.
std::string Edge(const GhostFitChannel& ch) {
  // A negative rim index marks a channel without such an edge, and the empty string then adds
  // nothing to the row.
  if (ch.tirRim < 0) return "";
  char text[64];
  std::snprintf(text, sizeof text, " edge at %d floor %.2f", ch.tirSurface, ch.tirFloor);
  return text;
}

}  // namespace

// Fits the lens once, then prints one of two tables: the fits per ghost and channel, or, given a
// second argument, the meshes in green against the trace. It returns 2 for missing arguments and 1
// when the lens cannot be read or fitted.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ghost_fit_report LENS.toml [meshes]\n");
    return 2;
  }
  Lens lens{};
  char message[512] = "";
  if (!ReadLensFile(argv[1], &lens, message, sizeof message)) {
    std::fprintf(stderr, "%s\n", message);
    return 1;
  }
  // Static storage keeps the system off the stack, as it does the mesh below.
  static GhostFitSystem system;
  if (!BuildGhostFits(lens, &system)) {
    std::fprintf(stderr, "no fit\n");
    return 1;
  }
  std::printf("fitted %d ghosts in %.3f s\n", system.count, system.fitSeconds);
  // Only the presence of a second argument counts; its text is not read.
  const bool meshes = argc > 2;
  for (int g = 0; g < system.count && !meshes; ++g) {
    const GhostFit& ghost = system.ghosts[g];
    for (int c = 0; c < kLensChannels; ++c) {
      const GhostFitChannel& ch = ghost.channels[c];
      // Index 0 of the paired fields is the range to 20 degrees and index 1 the range past it. The
      // string from Edge is a temporary that lives until the call ends, long enough for printf to
      // read it.
      std::printf("%2d-%-2d %c fitted %d deg %d/%d rims %d cross %d rays %4d median %.3f p99 "
                  "%.3f px stop %.4f guard p99 %.3f worst %.3f px%s%s%s%s%s%s%s%s\n",
                  ghost.second, ghost.first, "rgb"[c], ch.fitted, ch.pieces[0].degree,
                  ch.pieces[1].degree, ch.rimCount, ch.crossingCount, ch.accuracy.rays,
                  ch.accuracy.landingMedianPx, ch.accuracy.landingP99Px,
                  ch.accuracy.stopP99Share, ch.accuracy.guardP99Px, ch.accuracy.guardWorstPx,
                  ch.restricted[0] ? " restricted to 20 deg" : "", ch.split[0] ? " split to 20 deg" : "",
                  ch.restricted[1] ? " restricted past 20 deg" : "", ch.split[1] ? " split past 20 deg" : "",
                  ch.dropped[0] ? " dropped to 20 deg" : "", ch.dropped[1] ? " dropped past 20 deg" : "",
                  ch.pieces[0].grazing || ch.pieces[1].grazing ? " grazing" : "", Edge(ch).c_str());
    }
  }
  if (!meshes) return 0;
  // Uses the green focal length, matching the channel measured below: at 50 mm, 1 mm on the image
  // is about 14.5 px.
  const double pxPerMm = kFPx / system.efl[1];
  const ApertureShape shape = {lens.blades, lens.roundness, lens.rotation};
  static GhostMesh mesh;
  const double fnumbers[] = {system.fullFNumber, 8.0, 16.0};
  const double angles[] = {0.0, 10.0, 20.0};
  const int c = 1;
  for (int g = 0; g < system.count; ++g) {
    const GhostFit& ghost = system.ghosts[g];
    for (double n : fnumbers) {
      for (double deg : angles) {
        // Area goes with the inverse square of the f-number: an f/2 lens at f/8 opens 1/16. The
        // cap keeps a lens slower than f/8 at its full opening in that row.
        const double ratio = std::min(1.0, std::pow(system.fullFNumber / n, 2));
        GhostFrameInput in{std::tan(deg * kDegree), 0.4, OpenIris(shape, system.fullStopRadius, ratio),
                           pxPerMm};
        BuildGhostMesh(system, g, c, in, &mesh);
        const TraceRoute route{ghost.first, ghost.second, kChannelWavelengthNm[c],
                               system.imageDistance};
        // Holds a pointer to the iris in the frame input, so that input must outlive the clips;
        // sharing it also gives the trace the same opening as the mesh.
        const TraceClips clips{true, 1.0, &in.iris, in.azimuth};
        // The square reaches a quarter past the front radius, so the grid takes in the whole rim;
        // rays that do not land there add nothing.
        const double r0 = system.frontRadius * 1.25;
        const double front[4] = {-r0, r0, -r0, r0};
        // Traced before the mesh is checked, so an empty mesh still gets a row with the trace's
        // flux.
        const double traced = TracedFlux(lens, system, route, clips, in.tanTheta, front);
        std::vector<double> land, stop;
        if (!mesh.empty) {
          const int cells = mesh.side - 1;
          for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
              const GhostMeshVertex& v = mesh.vertices[j * mesh.side + i];
              // Rebuilds the vertex's entrance point from its indices, 0 at the box's low side and
              // the cell count at its high side, so this spacing must stay that of the mesh.
              const double x = mesh.entranceBox[0] + (mesh.entranceBox[1] - mesh.entranceBox[0]) * i / cells;
              const double y = mesh.entranceBox[2] + (mesh.entranceBox[3] - mesh.entranceBox[2]) * j / cells;
              TraceResult r;
              // Misses are taken only where the vertex has weight and its ray lands; a difference
              // in what is covered shows in the flux instead.
              if (v.weight <= 0.0f) continue;
              if (TraceRay3d(lens, route, clips, x, y, in.tanTheta, &r) != TraceFate::Landed) continue;
              land.push_back(std::hypot(v.x - r.landingX, v.y - r.landingY) * pxPerMm);
              double ix, iy;
              // The traced crossing is turned into the iris's frame before it is set against the
              // vertex's stop position.
              TurnToIris(in.azimuth, r.stopX[mesh.limitingCrossing], r.stopY[mesh.limitingCrossing], &ix, &iy);
              // A share of the full stop even when stopped down, so 0.01 is the same length in
              // every row of a lens.
              stop.push_back(std::hypot(v.stopX - ix, v.stopY - iy) / system.fullStopRadius);
            }
        }
        // The percentage is signed, mesh over trace: 1.1e-4 against 1.0e-4 prints +10.0%. With no
        // traced flux it prints 0 instead of dividing by it.
        std::printf("%2d-%-2d f/%-4.1f %4.1f deg side %2d land med %.3f p99 %.3f px stop p99 %.4f "
                    "flux %.3e traced %.3e (%+.1f%%)\n",
                    ghost.second, ghost.first, n, deg, mesh.side, Quantile(land, 0.5),
                    Quantile(land, 0.99), Quantile(stop, 0.99), mesh.flux, traced,
                    traced > 0 ? 100.0 * (mesh.flux / traced - 1.0) : 0.0);
      }
    }
  }
  return 0;
}
