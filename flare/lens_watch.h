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
// The watched lens file's path as given to WatchLensFile; "" when none.
std::string WatchedLensFile();

// The lens files of a folder: its plain files whose extension is one of the
// lens formats read (.toml, .dat, .zmx, in any case), sorted by name.
// The one `step` places after `path` (before it for a negative step) among
// the lens files of its folder, round from the last to the first: `path`
// itself when it is the only one, and from a name that is not among them,
// the first that sorts after it (or the last before it). For a folder,
// its first (or last) lens file. "" when there is none or the folder
// cannot be read. The result is in `path`'s folder as `path` names it.
std::string NeighbourLensFile(const std::string& path, int step);

// Keys L and Shift+L: `path` is watched (and read at the next PollLensFile)
// instead of the file watched now, and the f-number in use carries over to
// the new lens as far as its full aperture allows (WantLensFNumber). A lens
// being fitted behind the frames is dropped (waited for first).
void SwitchLensFile(const std::string& path);
// No lens file is watched any more (a lens in use stays in use; one being
// fitted behind the frames is dropped).
void StopWatchingLensFile();

// Once a frame (FileWatch::Poll): a good file is put in use (UseLens, at the
// full stop nearest its f-number) and says "loaded FILE: EFL ..., N ghosts" on
// standard error and, with the file's name, in g_LensFileMessage; a bad or
// missing one leaves the chain in use, prints the message once on standard
// error and sets g_LensFileMessage to it.
// With `behind` (the window's frames, which are not to stop) a good file read
// while a lens is in use is fitted behind the frames (flare/lens_refit.h):
// "FILE: fitting its ghosts, ..." is said, the lens in use stays and is drawn,
// and at the first poll after its fits are made the new lens is put in use and
// "loaded FILE: ..." said; the file is not looked at meanwhile.
void PollLensFile(bool behind = false);

// The watch's own state at its start (no refit's file, nothing fitted behind).
void ResetLensWatchState();
