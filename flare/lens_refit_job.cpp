/*
 * Keeps the one refit; dropping it waits for its thread to end.
 */
#include "flare/lens_refit_job.h"

Refit& TheRefit() {
  static Refit refit;
  return refit;
}

void AbandonLensRefit() {
  Refit& refit = TheRefit();
  if (refit.thread.joinable()) {
    refit.thread.join();
  }
  refit.begun = false;
}
