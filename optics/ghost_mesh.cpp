#include "optics/ghost_mesh.h"

// A first stand-in: every mesh is empty.
void BuildGhostMesh(const GhostFitSystem&, int, int, const GhostFrameInput&, GhostMesh* mesh) {
  mesh->side = 0;
  mesh->flux = 0.0;
  mesh->meanIrradiance = mesh->peakIrradiance = 0.0;
  mesh->limitingCrossing = 0;
  mesh->empty = true;
}

void ComputeGhostFigures(const GhostFitSystem& system, int ghost, int channel,
                         const GhostFrameInput& input, GhostMesh* scratch, GhostFigures* figures) {
  BuildGhostMesh(system, ghost, channel, input, scratch);
  *figures = {};
  figures->empty = true;
}
