// Prints the program's ghost meshes against the tests' exact trace, ghost by
// ghost: a measurement (the table in docs/OPTICS.md), not a test.
//   build/tests/optics/ghost_versus [LENS.toml] [--fnumber N] [--angle DEG] [--channel C] [--rays SIDE] [--all]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "optics/lens_file.h"
#include "tests/optics/oracle_compare.h"

int main(int argc, char** argv) {
  const char* path = "lenses/double-gauss-50.toml";
  double fnumbers[1] = {0.0}, angles[1] = {-1.0};
  int channel = -1, side = 256;
  bool all = false;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--fnumber") == 0 && value) fnumbers[0] = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--angle") == 0 && value) angles[0] = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--channel") == 0 && value) channel = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--rays") == 0 && value) side = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--all") == 0) all = true;
    else path = argv[i];
  }
  static Lens lens;
  static GhostFitSystem system;
  char message[512];
  if (!ReadLensFile(path, &lens, message, sizeof message) || !BuildGhostFits(lens, &system)) {
    std::fprintf(stderr, "%s: cannot read or fit\n", path);
    return 1;
  }
  std::printf("fitted in %.2f s\n", system.fitSeconds);
  const double fs[3] = {2.0, 8.0, 16.0}, as[3] = {0.0, 10.0, 20.0};
  for (double f : fs) {
    if (fnumbers[0] > 0.0 && f != fnumbers[0]) continue;
    for (double a : as) {
      if (angles[0] >= 0.0 && a != angles[0]) continue;
      for (int c = 0; c < 3; ++c) {
        if (channel >= 0 && c != channel) continue;
        std::printf("f/%g %g deg channel %d\n", f, a, c);
        for (const trace::GhostVersus& g :
             trace::CompareGhosts(lens, system, {f, a, 0.5 * 3.14159265358979323846, c, side})) {
          if (all || !g.exempt) std::printf("  %s\n", trace::Describe(g).c_str());
        }
      }
    }
  }
  return 0;
}
