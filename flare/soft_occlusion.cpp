// The soft-occlusion mode and its fade over time.
#include "flare/soft_occlusion.h"

#include <cmath>

namespace {

// Exponential approach: after one time constant 1 - 1/e of the way is gone,
// and a span cut into many frames ends where one frame of its length would.
float Approach(float intensity, float target, uint32_t elapsedMs) {
  if (elapsedMs == 0) {
    return intensity;
  }
  const double kept = std::exp(-static_cast<double>(elapsedMs) / kFadeTimeConstantMs);
  return static_cast<float>(target + (intensity - target) * kept);
}

}  // namespace

FlareFade MeasuredFade(const FlareFade& fade, float fraction, uint32_t now) {
  FlareFade next = fade;
  next.intensity = fade.measured ? Approach(fade.intensity, fraction, now - fade.lastTime)
                                 : fraction;
  next.measured = true;
  next.fraction = fraction;
  next.lastTime = now;
  return next;
}

FlareFade UnseenFade(const FlareFade& fade, uint32_t now) {
  return fade.measured ? MeasuredFade(fade, 0.0f, now) : fade;
}
