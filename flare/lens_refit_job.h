// The one refit under way (flare/lens_refit.h): its lens, the storage its
// fits go to, and the thread that fits them. Kept below the lens in use
// (flare/lens_chain.h), which drops a refit before it writes that storage.
#pragma once

#include <atomic>
#include <thread>

#include "optics/ghost_fit.h"
#include "optics/ghosts.h"
#include "optics/lens.h"

// The frames' thread writes it before the fitting thread starts and reads it
// after `done`; the fitting thread writes only *into and `fitted`, then
// `done`. *into is the storage not in use, which nothing else writes while a
// refit is under way: UseLens drops the refit first.
struct Refit {
  bool begun = false;
  Lens lens;
  GhostSystem built;
  GhostFitSystem* into = nullptr;
  bool fitted = false;
  std::atomic<bool> done{false};
  int gainGhost = 0;       // the next ghost whose mean the gain takes
  double brightest = 0.0;  // the largest ghost mean so far
  std::thread thread;

  // At the program's end a refit under way is waited for, not cut off.
  ~Refit() {
    if (thread.joinable()) {
      thread.join();
    }
  }
};

// The refit; large, so kept off the stack.
Refit& TheRefit();

// Waits for a refit under way to end and drops it (nothing is put in use).
void AbandonLensRefit();
