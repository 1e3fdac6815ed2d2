// The flare file watched while the demo runs: saved, it changes the flare in
// the next frames; a bad or missing file is shown and never loses the chain.
#pragma once

#include <cstdint>
#include <string>

// How often at most the file is looked at, in milliseconds of the millisecond clock.
constexpr uint32_t kFlareWatchIntervalMs = 500;

// Watches `path` from now on; the next PollFlareFile reads it.
void WatchFlareFile(const std::string& path);
// No file is watched any more (the built-in chain stays as it is).
void StopWatchingFlareFile();

// Once a frame. Nothing while no file is watched, or within
// kFlareWatchIntervalMs of the last look; else it looks at the file's
// modification time and size, and when they changed (or the file went or came)
// reads it. A good file replaces g_FlareChain, clears g_FlareFileMessage and
// says "loaded FILE: N elements" on standard error; a bad or missing one
// leaves the chain, prints the message once on standard error and sets
// g_FlareFileMessage to it, with the file's name for its path. A file missing
// at the first look cannot be opened (with the system's reason); one missing
// later has gone.
void PollFlareFile();
