// The flare's globals and their reset.
#include "flare/flare_chain.h"
#include "flare/flare_outcome.h"
#include "flare/flare_textures.h"
#include "flare/flare_watch.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/lens_watch.h"
#include "flare/soft_occlusion.h"
#include "state/state.h"

FlareChain g_FlareChain = BuiltInFlareChain();
FlareFade g_FlareFade = {};

void ResetFlareState() {
  g_FlareChain = BuiltInFlareChain();
  g_FlareFade = FlareFade{};
  StopWatchingFlareFile();
  StopWatchingLensFile();
  ResetLensWatchState();
  ResetLensOverrides();
  ResetLensState();
  ResetLensExposureState();
  ResetFlareOutcome();
  ResetFlareTexturesState();
}

namespace {

// The flag's initialiser is what registers ResetFlareState, so this happens during static
// initialisation with no call from elsewhere. The value itself is not read here; the constant only
// gives the call a place to run.
const bool kFlareResetAdded = AddStateReset(ResetFlareState);

}  // namespace
