#include "flare/lens_refit.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "flare/lens_chain.h"
#include "optics/ghost_fit.h"
#include "optics/ghosts.h"

namespace {

// The refit under way. The frames' thread writes it before the fitting thread
// starts and reads it after `done`; the fitting thread writes only *into and
// `fitted`, then `done`. *into is the storage not in use, which nothing else
// writes while a refit is under way: UseLens drops the refit first.
struct Refit {
  bool begun = false;
  Lens lens;
  GhostSystem built;
  GhostFitSystem* into = nullptr;
  bool fitted = false;
  std::atomic<bool> done{false};
  std::thread thread;

  // At the program's end a refit under way is waited for, not cut off.
  ~Refit() {
    if (thread.joinable()) {
      thread.join();
    }
  }
};

// Large: kept off the stack.
Refit& TheRefit() {
  static Refit refit;
  return refit;
}

void FitBehind(Refit* refit) {
  refit->fitted = BuildGhostFits(refit->lens, refit->into);
  refit->done.store(true, std::memory_order_release);
}

}  // namespace

bool BeginLensRefit(const Lens& lens) {
  AbandonLensRefit();
  Refit& refit = TheRefit();
  if (!BuildLensGhosts(lens, &refit.built)) {
    return false;
  }
  refit.lens = lens;
  refit.into = SpareLensFits();
  refit.fitted = false;
  refit.done.store(false, std::memory_order_relaxed);
  refit.begun = true;
  try {
    refit.thread = std::thread(FitBehind, &refit);
  } catch (const std::system_error&) {
    FitBehind(&refit);  // no thread to be had: fitted here and now
  }
  return true;
}

bool LensRefitting() { return TheRefit().begun; }

bool FinishLensRefit() {
  Refit& refit = TheRefit();
  if (!refit.begun || !refit.done.load(std::memory_order_acquire)) {
    return false;
  }
  if (refit.thread.joinable()) {
    refit.thread.join();
  }
  refit.begun = false;
  UseBuiltLens(refit.lens, refit.built, refit.fitted ? refit.into : nullptr);
  return true;
}

void AbandonLensRefit() {
  Refit& refit = TheRefit();
  if (refit.thread.joinable()) {
    refit.thread.join();
  }
  refit.begun = false;
}
