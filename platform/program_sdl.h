// Inside the SDL backend: what the program's lifetime (signals, the display
// connection, message-box helper processes) lends the rest of the backend.
#pragma once

#include <cstdint>

// True once after SIGTERM, SIGINT or SIGHUP arrived: the next poll reports Quit.
bool TakeEndSignal();

// Bracket one SDL message box. A termination signal before or while it is up
// kills the box's helper process, and the program ends with status 0.
void BeginBox();
void EndBox();

// Sleeps, but wakes for a termination signal and notices at once when the X
// display connection breaks (which ends the program with status 1).
void SleepWatchingDisplay(uint32_t milliseconds);

// No termination signal taken and no box up, as at start. Called while no box is up.
void ResetLifetimeState();
