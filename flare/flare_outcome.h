// What the lens flare did in the last frame that drew it, as RenderLensFlare
// records it: whoever wants to know whether the flare showed (the bench, the
// tests) reads this instead of judging the light again.
#pragma once

enum class FlareSight {
  Outside,   // the light lay outside last frame's frustum planes: nothing drawn
  Occluded,  // inside, but hidden (the one sample) or too faint (soft occlusion): nothing drawn
  Drawn,     // the chain was drawn
};

struct FlareOutcome {
  FlareSight sight;
  float intensity;  // what the sprites' alpha was multiplied by; 0 outside, below
                    // kFaintestIntensity when occluded
};

extern FlareOutcome g_FlareOutcome;

// The outcome before any frame: outside, intensity 0.
void ResetFlareOutcome();

// "outside", "occluded" or "drawn".
const char* FlareSightName(FlareSight sight);
