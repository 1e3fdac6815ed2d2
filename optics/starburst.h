// The star at a bright light: the Fraunhofer diffraction pattern of the
// iris's opening (optics/aperture.h), the squared magnitude of its 2-D
// Fourier transform, drawn as the flare view sees a sun through the lens.
//
// One real transform of the opening, kStarburstGrid on a side, is resampled
// for each of kStarburstWavelengths wavelengths across 400-700 nm, each scaled
// by lambda * N (the pattern's angle is lambda over the entrance pupil's
// diameter, EFL / N) and weighted into red, green and blue; the sum is blurred
// by the sun's disc (0.53 degrees) and shown through a camera's tone curve:
// linear light, the sun's own image kStarburstOverexposure times over white,
// clipped, encoded with gamma 2.2. The light's power is the same at every
// stop, as a camera's exposure following the stop keeps it. Pure arithmetic
// on fixed buffers made once (KissFFT's included): nothing is allocated per call.
#pragma once

#include <cstdint>

#include "optics/aperture.h"

// The transform's side, and the image's side in texels.
constexpr int kStarburstGrid = 512;
constexpr int kStarburstSide = 512;
// The flare view the star is made for: its focal length in pixels (300 /
// tan 22.5 degrees, the 800 x 600 view at 45 degrees), and the half-width on
// screen, in its pixels, that the image covers (a texel is 1.5 pixels).
constexpr double kStarburstFocalPixels = 724.2640687119285;
constexpr double kStarburstHalfWidthPixels = 384.0;
// The sun's angular diameter, degrees: 6.7 pixels on that view.
constexpr double kStarburstSunDegrees = 0.53;
// The pattern is drawn this many times its true angular size, with its
// energy kept: the far field of straight edges falls as 1 / rho^2 and keeps
// its light per unit length whatever the scale, so the spikes' reach and
// brightness are the lens's and only their width and the rings' spacing are
// magnified (a spike at f/16 becomes 2.5 pixels wide instead of 0.2, still
// under the sun's 6.7). The transform cannot resolve a true-size pattern
// out to the spikes' reach (that would take an opening some 5000 cells across).
constexpr double kStarburstMagnification = 8.0;
// The light's own image over the level that burns out white.
constexpr double kStarburstOverexposure = 4000.0;
// Wavelengths across 400..700 nm, evenly spaced, both ends included.
constexpr int kStarburstWavelengths = 10;
// The narrowest opening drawn (f/2 stopped down to f/32); smaller ones are clamped to it.
constexpr double kStarburstSmallestOpening = 1.0 / 16.0;

// What the star is made from: the lens's iris and stop, and its focal length
// (which sets the entrance pupil's size at that f-number).
struct StarburstOptics {
  ApertureShape shape;
  double opening;        // nFull / n: the linear ratio of the stop to the full aperture
  double fNumber;        // n
  double focalLengthMm;  // EFL at 550 nm
};

// The weight of wavelength sample `sample` (0 .. kStarburstWavelengths - 1)
// in `channel` (0 red, 1 green, 2 blue), and that sample's wavelength in nm.
// Each channel's weights sum to 1: a flat spectrum is white.
double StarburstChannelWeight(int channel, int sample);
double StarburstWavelengthNm(int sample);

// Makes the star into `rgb`: kStarburstSide^2 texels of 3 bytes, row 0 at
// the bottom, the light at the image's centre (the corner shared by texels
// side/2 - 1 and side/2), black at the rim. The opening is clamped to
// kStarburstSmallestOpening..1, the f-number to 0.5..128, the focal length
// to 1..10000 mm (not a number: the nearest valid value's defaults, 1, 8 and
// 50). False, `rgb` untouched, when KissFFT cannot be set up in the fixed
// memory (it always can for this grid).
bool ComputeStarburst(const StarburstOptics& optics, uint8_t* rgb);

// What the last ComputeStarburst transformed and made, row 0 at the bottom:
// the opening's coverage on the grid and the pattern's power |F|^2 of the
// unnormalised transform, its zero frequency moved to (grid/2, grid/2),
// kStarburstGrid^2 values each; and the image before the tone curve, the
// light per square pixel of the screen as a share of the light's power,
// 3 floats a texel (red, green, blue), kStarburstSide^2 texels.
const float* StarburstApertureGrid();
const float* StarburstPower();
const float* StarburstLinearImage();
// The last pattern's scale: screen pixels per cell of the transform at
// `wavelengthNm`, and the light's disc's radius in pixels.
double StarburstPixelsPerCell(double wavelengthNm);
double StarburstSunRadiusPixels();

// The fixed buffers back to their start: zeros and no plan (the next
// ComputeStarburst sets KissFFT up again in the same memory).
void ResetStarburstState();
