// The diagnostic overlay: camera and flare vectors, both matrices, the frustum
// planes and the frame rate, in white over the scene; under them the soft
// occlusion line while that mode is on, and the flare file's problem while it
// has one.
#pragma once

#include <cstdint>

class Camera;

extern int32_t g_FpsFrameCount;  // overlay frames in the current window
extern float g_Fps;              // the last measured rate

// Both back to 0: no frame counted, no rate measured.
void ResetOverlayState();

constexpr int kInfoLineSize = 64;   // a composed line, terminator included
constexpr int kInfoRowCount = 23;   // the rows above the frame rate
constexpr int kInfoLineX = 10;      // every row's left edge, in font units
constexpr int kFpsWindowFrames = 100;

struct InfoLine {
  int y;                     // in the font's screen, counted up from the bottom
  char text[kInfoLineSize];  // cut at 63 characters when the numbers are huge
};

// The rows above the frame rate, top to bottom, from the camera and the two GL
// matrices as glGetFloatv returns them (column after column).
void ComposeInfoLines(const Camera& camera, const float modelview[16],
                      const float projection[16], InfoLine lines[kInfoRowCount]);
// The bottom row, "FPS" and the rate with two decimals.
InfoLine ComposeFpsLine(float fps);
// The row under it while soft occlusion is on: "SOFT OCCLUSION", the visible
// fraction and the intensity shown, each with three decimals.
InfoLine ComposeSoftOcclusionLine(float fraction, float intensity);

// What the two rows of a lens in use show.
struct LensRowsFigures {
  const char* name;
  const char* fnumber;  // as marked: "2.8", "11", or the full aperture's "2.0"
  int drawn, all;       // ghosts drawn at the last refresh, and all of them
  bool autoExposure;    // AUTO (following the stop), else FIXED
  int exposureSteps;    // EV from the lens's own gain
  double efl;           // mm
};
constexpr int kLensRowCount = 2;

// The rows while a lens is in use, at y and one row below it:
//   "LENS <name> F/<fnumber> GHOSTS <drawn> OF <all>"
//   "EXPOSURE AUTO|FIXED <+n|-n> EV EFL <f> MM"
// each within the line's 63 characters: a long name is cut, never the
// figures after it. Allocates nothing.
void ComposeLensRows(const LensRowsFigures& figures, int y, InfoLine rows[kLensRowCount]);

constexpr int kInfoRowSpacing = 20;   // from one row to the next below it
constexpr int kMessageRowsMax = 3;    // the rows a labelled message may take

// A labelled message ("FLARE FILE", "LENS FILE", "SCREENSHOT") on rows from
// y down: the first row is the label, a space and the message's start, the
// rows after it are indented to stand under the message. A row is broken
// before its last space or after its last '/' when that falls in its second
// half, else where it is full; what does not fit into kMessageRowsMax rows is
// cut. Returns the rows used, 1 to kMessageRowsMax. Allocates nothing.
int ComposeMessageRows(const char* label, const char* message, int y,
                       InfoLine rows[kMessageRowsMax]);

// The rows under the frame rate, from y = 140 down, at the millisecond
// clock's `now`: soft occlusion's while it is on, "PAUSED" while paused, the
// lens's two rows while one is in use, a screenshot's outcome until
// g_ScreenshotMessageUntil, a lens file's problem and a flare file's problem. Rows that would fall below the screen's bottom are left out.
// Returns how many were put in `rows`.
constexpr int kStatusRowsMax = 8;
int ComposeStatusRows(uint32_t now, InfoLine rows[kStatusRowsMax]);

// Counts one overlay frame. The frame after a full window of 100 reads the
// clock once, measures g_Fps over the time since g_LastFpsTime (safe across a
// wrap of the clock) and opens the next window with itself as its first frame.
// A window that took no measurable time leaves the last figure standing.
void CountOverlayFrame();

// Prints the twenty-four lines with g_Font and counts the frame; the status
// rows of ComposeStatusRows follow, each on a dark box that leaves a fifth of
// the scene under it, so that they read over the brightest flare. Needs the
// scene's matrices in force and GL_MODELVIEW as the matrix mode.
void DrawInfoOverlay();
