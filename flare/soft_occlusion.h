// Soft occlusion, the flare's second way of judging the light (key O): the
// flare dims with the share of a small square around the light's image that
// the scene leaves visible, and that dimming fades in and out over about a
// tenth of a second, instead of the whole flare switching on and off with one
// depth sample.
#pragma once

#include <cstdint>

// The fade's time constant, in milliseconds of the millisecond clock.
constexpr double kFadeTimeConstantMs = 100.0;
// Below this intensity a sprite would add less than one step of eight-bit colour.
constexpr float kFaintestIntensity = 1.0f / 255.0f;

struct FlareFade {
  bool measured;      // a fraction has been measured since the mode went on
  float fraction;     // the last visible fraction; 0 while the light is outside the frustum
  float intensity;    // what every sprite's alpha is multiplied by
  uint32_t lastTime;  // the clock at the last step
};

// The mode's fade. Key O's toggle (ProcessKeys) starts it anew, as a fade
// that has measured nothing, and so does ResetFlareState (flare/flare_state.cpp,
// where it is defined); nothing here resets it.
extern FlareFade g_FlareFade;

// A frame whose fraction was measured. The first one since the mode went on
// starts the intensity at the fraction; each later one moves it towards the
// fraction by 1 - exp(-elapsed / time constant), the elapsed time taken on
// unsigned 32-bit values so that a wrap of the clock does no harm. A frame of
// 0 ms leaves the intensity as it was.
FlareFade MeasuredFade(const FlareFade& fade, float fraction, uint32_t now);
// A frame in which the light is outside the frustum: the fraction is 0 and the
// intensity decays towards it from where it was. Before the first measured
// frame there is nothing to decay.
FlareFade UnseenFade(const FlareFade& fade, uint32_t now);
