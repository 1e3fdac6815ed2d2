/*
 * Parses the bytes as text and reports the first broken rule as a message. A rejected text must
 * leave the marker count in place and give an error that starts with the source name. An accepted
 * chain has its count checked before its elements are read, and is then printed and parsed again
 * for comparison.
 */
#include "tests/fuzz/flare_fuzz_check.h"

#include <cmath>

#include "flare/flare_file.h"

namespace {

bool Within(float value, float low, float high) {
  return std::isfinite(value) && value >= low && value <= high;
}

std::string ElementFault(const FlareElement& e) {
  if (static_cast<int>(e.texture) < 0 || static_cast<int>(e.texture) >= kFlareTextureCount) {
    return "unknown texture";
  }
  if (!Within(e.position, -10.0f, 10.0f)) {
    return "position out of range";
  }
  for (float channel : {e.red, e.green, e.blue, e.alpha}) {
    if (!Within(channel, 0.0f, 1.0f)) {
      return "colour out of range";
    }
  }
  // The range includes its ends, so zero needs its own test.
  if (!Within(e.scale, 0.0f, 64.0f) || e.scale == 0.0f) {
    return "scale out of range";
  }
  if (e.turned != 0 && e.turned != 1) {
    return "turned neither 0 nor 1";
  }
  return "";
}

}  // namespace

std::string CheckFlareParse(const uint8_t* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  FlareChain chain;
  chain.count = -1;  // untouched on failure
  std::string error;
  if (!ParseFlareText(text, "fuzz", &chain, &error)) {
    if (chain.count != -1) {
      return "a failure changed the chain";
    }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    return error.rfind("fuzz:", 0) == 0 ? "" : "a failure without its place: " + error;
  }
  if (chain.count < 1 || chain.count > kMaxFlareElements) {
    return "a chain of " + std::to_string(chain.count) + " elements";
  }
  for (int i = 0; i < chain.count; ++i) {
    const std::string fault = ElementFault(chain.elements[i]);
    if (!fault.empty()) {
      return "element " + std::to_string(i) + ": " + fault;
    }
  }
  FlareChain again;
  // The chains are compared only if the second parse succeeded.
  if (!ParseFlareText(FormatFlareChain(chain), "printed", &again, &error) || !(chain == again)) {
    return "the printed chain does not read back: " + error;
  }
  return "";
}
