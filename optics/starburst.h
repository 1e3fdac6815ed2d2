// The star at a bright light: the aperture's far-field (Fraunhofer)
// diffraction pattern, the squared magnitude of its 2-D Fourier transform, at
// red, green and blue (650, 550, 450 nm). Each colour's copy is the pattern
// scaled by its wavelength in size and by 1 / wavelength^2 in intensity; the
// copies are spread over the light's own small image and tone-mapped into one
// RGB image by one curve for every stop: the power through the aperture is
// taken as fixed (the exposure following the stop), so stopping down lowers
// the pattern's peak with the aperture's area as it widens it. Pure
// arithmetic on fixed buffers made once (KissFFT's included): nothing is
// allocated per call.
#pragma once

#include <cstdint>

#include "optics/aperture.h"

// The transform's grid and the image's side, in pixels.
constexpr int kStarburstSide = 256;
// The aperture's corner radius on the grid, in pixels, wide open: as large as
// fits, so that at the narrowest opening the pattern still fades out well
// inside the image. Stopped down it is smaller, and its pattern larger.
constexpr double kStarburstFullRadius = 124.0;
// The narrowest opening drawn (f/2 stopped down to f/32); smaller ones are clamped to it.
constexpr double kStarburstSmallestOpening = 1.0 / 16.0;

// Makes the star of `shape` opened to `opening` of its full size (the
// full-aperture f-number over the f-number in use, clamped to
// kStarburstSmallestOpening..1) into `rgb`: kStarburstSide^2 texels of 3
// bytes, row 0 at the bottom, the centre of the star at texel (side/2, side/2),
// black at the rim. False, `rgb` untouched, when KissFFT cannot be set up in
// the fixed memory (it always can for this side).
bool ComputeStarburst(const ApertureShape& shape, double opening, uint8_t* rgb);

// What the last ComputeStarburst transformed and what came out, kStarburstSide^2
// values each, row 0 at the bottom: the aperture's coverage on the grid, and
// the pattern's power |F|^2 of the unnormalised transform, its zero frequency
// moved to (side/2, side/2).
const float* StarburstApertureGrid();
const float* StarburstPower();

// The fixed buffers back to their start: zeros and no plan (the next
// ComputeStarburst sets KissFFT up again in the same memory).
void ResetStarburstState();
