/*
 * Formats a lens's paraxial figures at the d line and a ghost count given by the caller; the
 * comment line is put together from the other two functions, so its wording always matches theirs.
 */
#include "optics/lens_numbers.h"

#include <cstdio>

#include "optics/lens_checks.h"
#include "optics/paraxial.h"

std::string LensNumbersText(const Lens& lens) {
  const LensFocus focus = FocusOf(lens, kDLineNm);
  char text[96];
  std::snprintf(text, sizeof text, "EFL %.2f mm, BFD %.2f mm, f/%.2f", focus.efl, focus.bfd,
                FullApertureFNumber(lens));
  return text;
}

std::string GhostCountText(int ghosts) {
  return std::to_string(ghosts) + (ghosts == 1 ? " ghost" : " ghosts");
}

std::string LensNumbersComment(const Lens& lens, int ghosts) {
  return "# " + SafeName(lens.name, sizeof lens.name - 1) + ": " + LensNumbersText(lens) + ", " +
         GhostCountText(ghosts) + "\n";
}
