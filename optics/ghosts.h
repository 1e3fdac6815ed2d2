// Every two-reflection ghost of a lens, per colour channel: paraxial matrices
// and, fitted to exactly traced rays, the third-order terms of where its rays
// cross the stop and land. Built once per lens, evaluated every frame for the
// light's angle with no allocation.
#pragma once

#include "optics/landing_fit.h"
#include "optics/lens.h"
#include "optics/paraxial.h"

constexpr int kMaxGhosts = (kMaxLensSurfaces - 1) * (kMaxLensSurfaces - 2) / 2;  // 465
constexpr int kMaxStopCrossings = 3;

struct StopCrossing {
  double aa, ba;  // entrance -> stop matrix's top row at this crossing
  double cubic[kLandingTermCount];  // the height at the stop past aa y + ba t, as for H below
};

// Where a ray entering at height y (mm, on the plane of the first vertex) with
// slope t lands on the image plane, to third order:
//   H(y, t) = a y + b t + cubic[0] y^3 + cubic[1] y^2 t + cubic[2] y t^2 + cubic[3] t^3.
// A rotationally symmetric lens maps (y, t) to (-y, -t) onto -H, so H is odd:
// there are no even terms, and the third-order ones are the first past the
// paraxial a and b.

struct GhostChannel {
  double a, b;  // entrance -> image plane top row
  double c, d;  // and its bottom row (its determinant is 1 for a lens in air)
  double cubic[kLandingTermCount];  // H's third-order terms, fitted to exactly traced rays
  StopCrossing crossings[kMaxStopCrossings];
  int crossingCount;
  double reflectance;  // R_i * R_j at this channel's wavelength
};

struct GhostPath {
  int first, second;  // surface indices into Lens::surfaces, first < second, neither the stop;
                      // light reflects at `second` then at `first`
  GhostChannel channels[kLensChannels];
};

struct GhostSystem {
  GhostPath ghosts[kMaxGhosts];
  int count;                   // N(N-1)/2 for N refracting surfaces
  double efl[kLensChannels];   // per channel
  double lightTerms[kLensChannels][kLightTermCount];  // the light's image height past efl * t
  double imageDistance;        // BFD at 550 nm: the image plane, mm after the last surface
  double stopRadius;           // at the f-number in use
  double frontRadius;          // the first surface's clear radius: no ray enters beyond it
  double sunImageRadius;       // EFL(green) * tan(0.265 deg)
  double exposure;
};

// Builds every ghost's matrices for `lens` at f-number `fnumber` (clamped to
// full aperture), and fits their third-order terms and the light's image
// height to rays traced through the real lens (a few milliseconds for 45
// ghosts). The image plane is the paraxial focus at 550 nm. False when the
// lens does not focus in every channel or has no stop (*system is then not to
// be used).
bool BuildGhostSystem(const Lens& lens, double fnumber, GhostSystem* system);

// Re-derives only the stop radius (an f-stop change): no matrix or fitting work.
void SetGhostFNumber(const Lens& lens, double fnumber, GhostSystem* system);

struct GhostImage {
  double ratio[kLensChannels];      // m: ghost image height / the light's image height (its chief
                                    // ray's, fitted); chain position = 1 - m
  double radius[kLensChannels];     // mm on the image plane: half the range where the kept rays
                                    // land, before the sun clamp
  double intensity[kLensChannels];  // Ri*Rj spread over the ghost's area (clamped to the sun's
                                    // image), times the overlap's share of the smallest disc,
                                    // times exposure; 0 when the overlap is empty
  double entrance[kLensChannels];   // half-length of the entrance heights kept, mm (0 when none)
  bool rotated;                     // A / Aa < 0 (green, at the deciding crossing): the aperture's
                                    // image is turned half a turn
};

// The ghosts for a light at tan(theta) = `tanTheta` along the meridional line
// (a negative value mirrors every ghost). The kept entrance heights are where
// every crossing's fitted stop height is within the stop; the ghost is where
// the fitted landing carries them, its centre the range's midpoint and its
// radius the half-range. Writes system.count images; about 1000 instructions a
// ghost and channel, no allocation. Nearer the axis than tan theta = 1e-3 the
// ghosts are taken there: the ratio stays finite and does not move.
void ComputeGhosts(const GhostSystem& system, double tanTheta, GhostImage* images);
