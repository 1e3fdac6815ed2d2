// The flare file watched while the demo runs (file_watch.h): saved, it changes
// the flare in the next frames; a bad or missing file is shown and never loses
// the chain.
#pragma once

#include <string>

// Watches `path` from now on; the next PollFlareFile reads it.
void WatchFlareFile(const std::string& path);
// No file is watched any more (the chain in use stays as it is).
void StopWatchingFlareFile();

// Once a frame (FileWatch::Poll): a good file replaces g_FlareChain, sets the
// aperture and star textures' iris to its [aperture] (six straight blades wide
// open without one, SetFlareAperture), clears
// g_FlareFileMessage and says "loaded FILE: N elements" on standard error; a
// bad or missing one leaves the chain, prints the message once on standard
// error and sets g_FlareFileMessage to it. A file missing at the first look
// cannot be opened (with the system's reason); one missing later has gone.
void PollFlareFile();
