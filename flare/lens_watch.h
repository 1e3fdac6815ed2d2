// The lens file watched while the demo runs (--lens FILE, file_watch.h):
// saved, its ghosts make the flare in the next frames; a bad or missing file
// is shown and the chain in use stays.
#pragma once

#include <string>

#include "optics/lens_file.h"

// The command line's settings over every lens file read from now on (the
// file watched included); ResetLensOverrides forgets them.
void SetLensOverrides(const LensOverrides& overrides);
void ResetLensOverrides();

// Reads the lens file at `path` (in the format its name gives) into *lens,
// with the command line's settings over it: true, or false with "FILE:LINE:
// what is wrong" in *error.
bool ReadLensWithOverrides(const std::string& path, Lens* lens, std::string* error);

// Reads the lens file at `path` and puts the lens in use (UseLens): true with
// "loaded FILE: EFL 50.36 mm, BFD 36.11 mm, f/2.03, 45 ghosts" in *error,
// else false with "FILE:LINE: what is wrong" there and the lens in use (if
// any) kept.
bool ReadLensIntoUse(const std::string& path, std::string* error);

// The lens in use's chain for a light kPrintedLightTan off the axis as a flare
// file, its iris at the stop in use (the aperture and star textures' inputs)
// as [aperture]: what --print-flare prints. Needs a lens in use.
std::string PrintedLensFlare();

// Watches `path` from now on; the next PollLensFile reads it.
void WatchLensFile(const std::string& path);
// No lens file is watched any more (a lens in use stays in use).
void StopWatchingLensFile();

// Once a frame (FileWatch::Poll): a good file is put in use (UseLens, at the
// full stop nearest its f-number) and says "loaded FILE: EFL ..., N ghosts" on
// standard error and, with the file's name, in g_LensFileMessage; a bad or
// missing one leaves the chain in use, prints the message once on standard
// error and sets g_LensFileMessage to it.
void PollLensFile();
