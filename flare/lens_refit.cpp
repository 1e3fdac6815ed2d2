#include "flare/lens_refit.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "optics/auto_exposure.h"
#include "optics/ghost_fit.h"
#include "optics/ghosts.h"

namespace {

// The gain that needs no guessing builds a mesh of each ghost with the
// frames' own scratch, so it is worked out on the frames' thread once the
// fits are made, this many ghosts a frame (a few milliseconds each).
constexpr int kGainGhostsAFrame = 2;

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
  refit.gainGhost = 0;
  refit.brightest = 0.0;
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
  const ApertureShape shape = {refit.lens.blades, refit.lens.roundness, refit.lens.rotation};
  const int ghosts = refit.fitted ? refit.into->count : 0;
  for (int k = 0; k < kGainGhostsAFrame && refit.gainGhost < ghosts; ++k, ++refit.gainGhost) {
    refit.brightest =
        std::max(refit.brightest, GhostGainMean(*refit.into, shape, refit.gainGhost));
  }
  if (refit.gainGhost < ghosts) {
    return false;
  }
  refit.begun = false;
  const double automatic = refit.fitted ? GainOfBrightestMean(refit.brightest) : 0.0;
  UseBuiltLens(refit.lens, refit.built, refit.fitted ? refit.into : nullptr,
               LensOwnGainWith(refit.lens, automatic));
  return true;
}
