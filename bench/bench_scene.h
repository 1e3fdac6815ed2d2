// The program's own window and frame as the benchmarks drive them, through the
// headless driver (driver/driver.h): each scenario is one of its poses (clock
// frozen so that the tumbling cylinder stands still, the maze seeded with a
// fixed tick count, its completion pause skipped), and every message box is
// answered without a user.
#pragma once

#include <cstdint>

// What the frame shows. The light is drawn in the first three; the cylinder
// hides it in Occluded; the camera looks away from it in Outside. The last two
// are the start-up state with soft occlusion on: the light in view, and the
// light half covered by the rim of the cylinder's tube. Watched and Lens are
// the start-up state with the built-in chain's preset file watched, and with
// the double-Gauss lens's chain (its file watched as --lens does: its ghosts
// drawn as meshes, at f/2). Lens10 turns the camera so that the light lies 10
// degrees off the axis. LensSprites and LensSprites10 are the same two views
// with the lens's sprite approximation instead: the chain --print-flare prints
// for it, watched as --flare watches a file. LensMoving is Lens10 with the
// camera turned a little every frame (kMovingLightStep), so that no two
// frames in a row see the light at the same angle and every frame's meshes
// are built anew.
enum class Scenario {
  MazeFlare, Flare, MazeFlareOverlay, Occluded, Outside, Soft, SoftHalf, Watched, Lens, Lens10,
  LensSprites, LensSprites10, LensMoving
};

// The moving light's turn a frame, degrees, and the frames after which it
// comes back to where it began (10 degrees off the axis to 10.63).
constexpr float kMovingLightStep = 0.01f;
constexpr int kMovingLightFrames = 64;

// Reads a scenario's command-line name ("maze", "flare", "overlay",
// "occluded", "outside", "soft", "soft-half", "watched", "lens", "lens-10",
// "lens-sprites", "lens-sprites-10", "lens-moving"). False for any other name.
bool ParseScenario(const char* name, Scenario* scenario);

// Installs the scenario's pose (frozen clock and tick count, no sleeping) and
// the unattended box answers: the start-up question "No", the windowed
// fallback "Yes", other boxes Ok and echoed to standard error.
void InstallBenchSeam(Scenario scenario);

// The program's first window (OpenFirstWindow, windowed) with the full scene
// set-up, and a swap interval of 0. False when it could not be made.
bool OpenBenchWindow();

// Draws one program frame in the start-up state, then puts the program into
// the scenario (maze off, overlay on, camera turned away, soft occlusion on,
// the flare file watched, the light set moving).
void EnterScenario(Scenario scenario);

// Pending events to the window procedure, then one idle iteration of the
// main loop (IdleIteration): DrawScene and the buffer swap; with the light
// moving, the camera turned its step first.
void DrawProgramFrame();
// The floor: the same iteration with only a clear between the events and the swap.
void DrawEmptyFrame();

// Draws `count` frames of one kind; kept out of line so that a profiler can
// collect exactly these frames.
void DrawProgramFrames(int count);
void DrawEmptyFrames(int count);

// Draws `count` program frames that no profiler collects: textures resident,
// the driver's shaders compiled, the steady state reached.
void SettleProgram(int count);

// Draws one program frame and tells what the flare did in it, as the flare
// recorded it (flare/flare_outcome.h): "drawn", "occluded" or "outside"; with
// soft occlusion on and the light inside, "soft-" and the intensity.
const char* ProbeFlare();

// The light's angle off the line of sight in degrees, as the last frame's camera saw it.
double LightAngleDegrees();

// Seconds on a steady clock.
double BenchSeconds();
