#include "optics/lens_numbers.h"

#include <cstdio>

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
