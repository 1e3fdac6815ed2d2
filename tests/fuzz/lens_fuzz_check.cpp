/*
 * Runs bytes through the lens parser for one of three text formats and returns the first broken
 * promise as text, or "" when all held. A refused input must leave the lens alone and name its
 * place. An accepted one passes through three stages: its fields must be in range and focus, its
 * printed text must read back to the same lens, and its ghosts must come out finite. The ghost
 * stage works in file-level buffers that each call overwrites, so two checks must not run at once.
 */
#include "tests/fuzz/lens_fuzz_check.h"

#include <cmath>
#include <cstring>

#include "optics/ghosts.h"
#include "optics/lens_file.h"
#include "optics/lens_print.h"

namespace {

// Both ends count as inside; NaN and the infinities fail.
bool Within(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

std::string SurfaceFault(const LensSurface& s) {
  // An abbe of 0 is accepted beside the range 10 to 150, while a diameter of 0 lies inside its
  // closed range and has to be excluded separately.
  if (!Within(s.radius, -1e5, 1e5) || !Within(s.thickness, -1e3, 1e3) ||
      !Within(s.ior, 1.0, 3.0) || !(s.abbe == 0.0 || Within(s.abbe, 10.0, 150.0)) ||
      !Within(s.diameter, 0.0, 1e3) || s.diameter == 0.0) {
    return "a number out of range";
  }
  // A radius of 0 means flat and is exempt. Otherwise the sphere must reach the rim: radius 5 with
  // diameter 12 fails, as 5 < 6, while radius 6 just passes.
  if (s.radius != 0.0 && std::fabs(s.radius) < s.diameter / 2.0) {
    return "a radius too small for its diameter";
  }
  return "";
}

std::string LensFault(const Lens& lens) {
  // Checked first, because the loop and the look at the last surface index by count.
  if (lens.count < kMinLensSurfaces || lens.count > kMaxLensSurfaces) {
    return "a lens of " + std::to_string(lens.count) + " surfaces";
  }
  int stops = 0;
  for (int i = 0; i < lens.count; ++i) {
    const std::string fault = SurfaceFault(lens.surfaces[i]);
    if (!fault.empty()) {
      return "surface " + std::to_string(i) + ": " + fault;
    }
    stops += lens.surfaces[i].stop;
  }
  // StopIndex is asked only once exactly one stop has been counted.
  if (stops != 1 || lens.surfaces[StopIndex(lens)].radius != 0.0) {
    return "not one flat stop";
  }
  if (lens.surfaces[lens.count - 1].ior != 1.0) {
    return "glass after the last surface";
  }
  // Blades may be 0 or 5 to 16. The name needs its terminator inside the array, since PrintedFault
  // later hands it to strcmp.
  if (!Within(lens.fnumber, 0.5, 128.0) || !Within(lens.exposure, 0.0, 1e6) ||
      lens.exposure == 0.0 || (lens.blades != 0 && (lens.blades < 5 || lens.blades > 16)) ||
      std::memchr(lens.name, '\0', sizeof lens.name) == nullptr || lens.name[0] == '\0') {
    return "a lens field out of range";
  }
  const LensFocus focus = FocusOf(lens, kDLineNm);
  return focus.focuses && focus.efl > 0.0 && focus.bfd > 0.0 ? "" : "a lens that does not focus";
}

// Large: kept out of the stack.
GhostSystem g_system;
GhostImage g_images[kMaxGhosts];

std::string GhostFault(const Lens& lens) {
  if (!BuildGhostSystem(lens, lens.fnumber, &g_system)) {
    return "a lens read whose ghosts cannot be built";
  }
  for (const double t : {0.0, 0.01, 0.1, 0.5}) {
    ComputeGhosts(g_system, t, g_images);
    for (int g = 0; g < g_system.count; ++g) {
      for (int c = 0; c < kLensChannels; ++c) {
        const GhostImage& image = g_images[g];
        // Written as a negated >= so that NaN, which fails every comparison, is caught too.
        if (!(image.radius[c] >= 0.0) || !std::isfinite(image.radius[c]) ||
            !(image.intensity[c] >= 0.0) || !std::isfinite(image.intensity[c])) {
          return "ghost " + std::to_string(g) + ": a radius or intensity not finite";
        }
        // The ratio matters only for a ghost with some intensity; at 0 it may be anything.
        if (image.intensity[c] > 0.0 && !std::isfinite(image.ratio[c])) {
          return "ghost " + std::to_string(g) + ": a drawn ghost without a place";
        }
      }
    }
  }
  return "";
}

// Plain == takes 0.0 and -0.0 for equal, so the sign is compared as well.
bool SameNumber(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// Whether --print-lens's text for `lens` reads back to it, every field exactly.
std::string PrintedFault(const Lens& lens) {
  const std::string text = FormatLensFile(lens);
  Lens back{};
  char message[512] = "";
  if (!ParseLensFile(text.data(), text.size(), "printed", &back, message, sizeof message)) {
    return "its printed text does not read back: " + std::string(message);
  }
  bool same = std::strcmp(back.name, lens.name) == 0 && back.count == lens.count &&
              back.fnumber == lens.fnumber && back.blades == lens.blades &&
              back.roundness == lens.roundness && back.rotation == lens.rotation &&
              back.exposure == lens.exposure && back.coating.kind == lens.coating.kind &&
              back.coating.ior == lens.coating.ior &&
              back.coating.wavelength == lens.coating.wavelength;
  // Stops at the first difference, and reads no surface at all when the counts already differ.
  for (int i = 0; same && i < lens.count; ++i) {
    const LensSurface& s = lens.surfaces[i];
    const LensSurface& t = back.surfaces[i];
    same = SameNumber(s.radius, t.radius) && SameNumber(s.thickness, t.thickness) &&
           s.ior == t.ior && s.abbe == t.abbe && s.diameter == t.diameter && s.stop == t.stop;
  }
  return same ? "" : "its printed text reads back to another lens";
}

}  // namespace

std::string CheckLensParse(const uint8_t* bytes, size_t size) {
  return CheckLensParseAs(LensFormat::Toml, bytes, size);
}

std::string CheckLensTableParse(const uint8_t* bytes, size_t size) {
  return CheckLensParseAs(LensFormat::Table, bytes, size);
}

std::string CheckZemaxParse(const uint8_t* bytes, size_t size) {
  return CheckLensParseAs(LensFormat::Zemax, bytes, size);
}

std::string CheckLensParseAs(LensFormat format, const uint8_t* bytes, size_t size) {
  Lens lens{};
  // No accepted lens has this count, so a refused parse that wrote one is noticed.
  lens.count = -1;  // untouched on failure
  char message[512] = "";
  if (!ParseLensText(format, reinterpret_cast<const char*>(bytes), size, "fuzz", &lens, message,
                     sizeof message)) {
    if (lens.count != -1) {
      return "a failure changed the lens";
    }
    return std::strncmp(message, "fuzz:", 5) == 0
               ? ""
               : "a failure without its place: " + std::string(message);
  }
  // The order matters: LensFault bounds the count and the name that the later stages rely on, and
  // each stage runs only if those before it found nothing.
  std::string fault = LensFault(lens);
  fault = fault.empty() ? PrintedFault(lens) : fault;
  return fault.empty() ? GhostFault(lens) : fault;
}
