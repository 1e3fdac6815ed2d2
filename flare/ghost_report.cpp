/*
 * Writes the ghosts of the lens in use as TOML text. FormatGhostReport turns the angle and
 * f-number into one input, writes the lens's own lines, then computes figures for each ghost and
 * channel and has GhostEntry append a table. Number and Quoted keep the values valid TOML. The
 * fits must exist first: without them nothing is written and the result is false.
 */
#include "flare/ghost_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "flare/lens_chain.h"
#include "flare/lens_meshes.h"
#include "optics/aperture.h"
#include "optics/ghost_mesh.h"
#include "optics/paraxial.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGreen = 1;
const char* const kChannelNames[kLensChannels] = {"red", "green", "blue"};

// A TOML float: six significant digits, always with a point or an exponent;
// what is 0 to well under a micrometre (a symmetric ghost's centre) is 0.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::fabs(value) < 1e-9 ? 0.0 : value);
  std::string number = text;
  // The n catches "inf" and "nan", which must not gain a ".0"; 50 prints as "50" and becomes
  // "50.0", while 1e+06 has its exponent and stays.
  if (number.find_first_of(".en") == std::string::npos) {
    number += ".0";
  }
  return number;
}

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string Quoted(const char* text) {
  std::string quoted = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20;
    // unsigned, they are copied through unchanged.
    const auto code = static_cast<unsigned char>(*c);
    if (*c == '"' || *c == '\\') {
      quoted += '\\';
      quoted += *c;
    } else if (code < 0x20 || code == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      quoted += escape;
    } else {
      quoted += *c;
    }
  }
  return quoted + "\"";
}

// One ghost and channel as a [[ghost]] table; `leftOut`: not drawn, said so;
// `standIn` >= 0: drawn with that channel's rays, said so.
std::string GhostEntry(const GhostFit& ghost, int channel, const GhostFigures& figures, bool leftOut,
                       int standIn) {
  std::string text = "\n[[ghost]]\n";
  // The fields go out in reverse, `second` being the surface the light meets first.
  text += "surfaces = [" + std::to_string(ghost.second) + ", " + std::to_string(ghost.first) + "]\n";
  text += "channel = \"" + std::string(kChannelNames[channel]) + "\"\n";
  // Tested before the figures, so a ghost left out reports no flux even when its figures hold
  // some.
  if (leftOut) {
    return text + "flux = 0.0          # left out: its fits miss rays traced between their own by over 20 px\n";
  }
  // Written as a negation so that a NaN flux also ends here, before any centre, extent or peak is
  // printed.
  if (figures.empty || !(figures.flux > 0.0)) {
    return text + "flux = 0.0\n";
  }
  text += "flux = " + Number(figures.flux);
  text += standIn < 0 ? std::string("\n")
                      : "          # drawn with the " + std::string(kChannelNames[standIn]) +
                            " channel's rays: its own fits miss rays traced between their own by over 20 px\n";
  text += "centre = [" + Number(figures.centreX) + ", " + Number(figures.centreY) + "]\n";
  text += "extent = [" + Number(figures.extent[0]) + ", " + Number(figures.extent[1]) + ", " +
          Number(figures.extent[2]) + ", " + Number(figures.extent[3]) + "]\n";
  return text + "peak = " + Number(figures.peak) + "\n";
}

}  // namespace

bool FormatGhostReport(double angleDegrees, double fnumber, std::string* report) {
  report->clear();
  const GhostFitSystem* fits = LensGhostFits();
  if (fits == nullptr) {
    return false;
  }
  const Lens& lens = LensInUseLens();
  const double n = std::max(fnumber, fits->fullFNumber);
  const double t = std::tan(angleDegrees * kPi / 180.0);
  // The ratio of opening diameters, at most 1 because of the clamp above. Its square is the ratio
  // of areas: a lens of full aperture f/2 used at f/4 gives 0.5, then 0.25.
  const double open = fits->fullFNumber / n;
  const ApertureShape shape = {lens.blades, lens.roundness, lens.rotation};
  const GhostFrameInput input = {t, kPi / 2.0, OpenIris(shape, fits->fullStopRadius, open * open),
                                 kDemoFocalPx / fits->efl[kGreen]};
  const LensFocus focus = FocusOf(lens, kDLineNm);
  std::string& text = *report;
  text = "lens = " + Quoted(lens.name) + "\n";
  text += "efl = " + Number(focus.efl) + "          # mm at 587.6 nm\n";
  text += "bfd = " + Number(focus.bfd) + "          # mm\n";
  text += "fnumber = " + Number(n) + "      # in use\n";
  text += "angle = " + Number(angleDegrees) +
          "         # degrees: the light in the y-z plane, its rays entering along (0, sin, cos)\n";
  text += "light = [0.0, " + Number(LightImageHeight(*fits, kGreen, t)) +
          "]   # mm on the image plane: the green ray through the stop's centre\n";
  // Being static, it is shared by all calls, so two threads must not format reports at once.
  static GhostMesh scratch;  // large: kept off the stack
  for (int ghost = 0; ghost < fits->count; ++ghost) {
    for (int channel = 0; channel < kLensChannels; ++channel) {
      // Zeroed afresh for each channel, so no figures carry over from the one before.
      GhostFigures figures{};
      ComputeGhostFigures(*fits, ghost, channel, input, &scratch, &figures);
      text += GhostEntry(fits->ghosts[ghost], channel, figures, GhostLeftOut(*fits, ghost, channel, t),
                         GhostStandIn(*fits, ghost, channel, t));
    }
  }
  return true;
}
