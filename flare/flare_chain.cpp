/*
 * Keeps the default flare as a constant table, copies it once into a FlareChain and hands that out
 * by reference. Chains are compared here as raw bytes.
 */
#include "flare/flare_chain.h"

#include <cstring>

namespace {

using T = FlareTexture;

// Three sprites on the light, then the chain; the chain's places are
// deliberately not sorted.
const FlareElement kBuiltIn[] = {
    {T::BigGlow, 0.0f, 0.6f, 0.6f, 0.8f, 1.0f, 16.0f, 0},
    {T::Streaks, 0.0f, 0.6f, 0.6f, 0.8f, 1.0f, 16.0f, 0},
    {T::HardGlow, 0.0f, 0.8f, 0.8f, 1.0f, 0.5f, 3.5f, 0},
    {T::HardGlow, 0.1f, 0.9f, 0.6f, 0.4f, 0.5f, 0.6f, 0},
    {T::Halo, 0.15f, 0.8f, 0.5f, 0.6f, 0.5f, 1.7f, 0},
    {T::Halo, 0.175f, 0.9f, 0.2f, 0.1f, 0.5f, 0.83f, 0},
    {T::Halo, 0.285f, 0.7f, 0.7f, 0.4f, 0.5f, 1.6f, 0},
    {T::HardGlow, 0.2755f, 0.9f, 0.9f, 0.2f, 0.5f, 0.8f, 0},
    {T::HardGlow, 0.4775f, 0.93f, 0.82f, 0.73f, 0.5f, 1.0f, 0},
    {T::Halo, 0.49f, 0.7f, 0.6f, 0.5f, 0.5f, 1.4f, 0},
    {T::HardGlow, 0.65f, 0.7f, 0.8f, 0.3f, 0.5f, 1.8f, 0},
    {T::HardGlow, 0.63f, 0.4f, 0.3f, 0.2f, 0.5f, 1.4f, 0},
    {T::Halo, 0.8f, 0.7f, 0.5f, 0.5f, 0.5f, 1.4f, 0},
    {T::HardGlow, 0.7825f, 0.8f, 0.5f, 0.1f, 0.5f, 0.6f, 0},
    {T::Halo, 1.0f, 0.5f, 0.5f, 0.7f, 0.5f, 1.7f, 0},
    {T::HardGlow, 0.975f, 0.4f, 0.1f, 0.9f, 0.5f, 2.0f, 0},
};

FlareChain MakeBuiltIn() {
  FlareChain chain;
  for (const FlareElement& element : kBuiltIn) {
    chain.elements[chain.count++] = element;
  }
  return chain;
}

}  // namespace

bool operator==(const FlareChain& a, const FlareChain& b) {
  // Only the first count elements take part, since MakeBuiltIn leaves the slots after them unset.
  // Being bitwise, 0.0 and -0.0 differ.
  const size_t bytes = sizeof(FlareElement) * static_cast<size_t>(a.count);
  return a.count == b.count && std::memcmp(a.elements, b.elements, bytes) == 0;
}

const FlareChain& BuiltInFlareChain() {
  // Made on the first call, so the initialiser of g_FlareChain in another source file can use it
  // whatever order the globals are set up in.
  static const FlareChain chain = MakeBuiltIn();
  return chain;
}

