/*
 * Turns Zemax text into a lens in two passes. The first goes through the lines and lets a table of
 * record readers fill a fixed array of raw surfaces, a surface's records applying to the latest
 * SURF. The second leaves out the first and last surfaces, converts those between, gives a curved
 * stop a flat surface of its own and runs the shared lens checks. A feature that cannot be taken
 * is noted on its surface and reported only in the second pass, since the image is not known until
 * the last SURF has been read.
 */
#include "optics/lens_zmx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "optics/lens_checks.h"
#include "optics/lens_file.h"
#include "optics/text_decoding.h"

namespace {

using Words = std::vector<std::string_view>;

constexpr const char* kStopHint = "give one surface a STOP record";
constexpr const char* kSpheresOnly = "this program reads spheres and planes (TYPE STANDARD) only";

// One SURF as read, before it becomes a lens surface; each value with the
// line it came from (0: not given).
struct ZemaxSurface {
  int line = 0;  // the SURF record's
  double curvature = 0.0;
  double thickness = 0.0;
  int thicknessLine = 0;
  bool infinite = false;  // DISZ INFINITY
  // Air without dispersion, which is what a surface with no GLAS record keeps.
  double index = 1.0, abbe = 0.0;
  int glassLine = 0;
  double semiDiameter = 0.0;
  int diameterLine = 0;
  int stopLine = 0;
  // The first thing this reader cannot take, for a surface of the lens (the
  // object's and the image's do not matter): its line and what it is.
  int refusedLine = 0;
  std::string refused;
};

constexpr int kMaxZemaxSurfaces = kMaxLensSurfaces + 2;  // the lens, the object and the image

// The surfaces read so far are the first `count` entries, and `count` is also the number the next
// SURF must carry.
struct ZemaxFile {
  std::string name;
  ZemaxSurface surfaces[kMaxZemaxSurfaces];
  int count = 0;
};

// The surface that records now apply to, null before the first SURF. The surface readers use it
// without a test, because ReadRecords does not call them while the count is 0.
ZemaxSurface* Current(ZemaxFile* file) {
  return file->count == 0 ? nullptr : &file->surfaces[file->count - 1];
}

// Keeps only the first refusal, so the message names the earliest line. Lines count from 1, which
// leaves 0 free to mean that nothing was refused.
void Refuse(ZemaxSurface* surface, int line, const std::string& what) {
  if (surface->refusedLine == 0) {
    surface->refusedLine = line;
    surface->refused = what;
  }
}

// Only `word` is folded to capitals, so `upper` must be given in capitals. The sizes are compared
// first, as std::equal reads as many characters of `upper` as `word` has.
bool SameWord(std::string_view word, std::string_view upper) {
  return word.size() == upper.size() &&
         std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

// words[at] as a number, for record `record`.
bool Number(const Words& words, size_t at, int line, double* value, LensProblem* problem) {
  if (at < words.size() && ParseDecimal(words[at], value)) {
    return true;
  }
  *problem = {line, at < words.size()
                        ? LensPrintf("%s %s is not a number", std::string(words[0]).c_str(),
                                     QuotedWord(words[at]).c_str())
                        : LensPrintf("%s has no value", std::string(words[0]).c_str())};
  return false;
}

// Records of the header.

bool ReadName(const Words&, std::string_view line, int, ZemaxFile* file, LensProblem*) {
  // A NAME after the first SURF is passed over, so it cannot replace the lens's name.
  if (file->count == 0) {
    // Taken from the line rather than from its words, so that the spaces inside a name survive.
    const size_t at = line.find("NAME");
    file->name = std::string(line.substr(at + 4));
  }
  return true;
}

bool ReadUnit(const Words& words, std::string_view, int line, ZemaxFile*, LensProblem* problem) {
  if (words.size() >= 2 && SameWord(words[1], "MM")) {
    return true;
  }
  *problem = {line, LensPrintf("units %s: this program reads lengths in millimetres only "
                               "(UNIT MM)",
                               words.size() >= 2 ? QuotedWord(words[1]).c_str() : "not given")};
  return false;
}

bool ReadMode(const Words& words, std::string_view, int line, ZemaxFile*, LensProblem* problem) {
  if (words.size() >= 2 && SameWord(words[1], "SEQ")) {
    return true;
  }
  *problem = {line, "not a sequential file (MODE SEQ): this program reads sequential lenses only"};
  return false;
}

bool ReadSurf(const Words& words, std::string_view, int line, ZemaxFile* file,
              LensProblem* problem) {
  double number = 0.0;
  if (!Number(words, 1, line, &number, problem)) {
    return false;
  }
  // Compared as a double, so a fraction such as 1.5 is refused along with a skipped or repeated
  // number.
  if (number != file->count) {
    *problem = {line, LensPrintf("SURF %g where SURF %d was due: the surfaces must come in "
                                 "order from SURF 0, the object",
                                 number, file->count)};
    return false;
  }
  // Must come before the append below, which would otherwise write past the end of the array.
  if (file->count == kMaxZemaxSurfaces) {
    *problem = {line, LensPrintf("more than %d surfaces between the object and the image",
                                 kMaxLensSurfaces)};
    return false;
  }
  file->surfaces[file->count++] = ZemaxSurface{};
  file->surfaces[file->count - 1].line = line;
  return true;
}

// Records of a surface.

bool ReadType(const Words& words, std::string_view, int line, ZemaxFile* file, LensProblem*) {
  const std::string type = words.size() >= 2 ? std::string(words[1]) : "";
  if (type == "STANDARD") {
    return true;
  }
  // This only chooses the wording of the message: a type such as EVENASPH contains ASPH and is
  // called an asphere.
  const std::string kind = type == "COORDBRK"                     ? "a coordinate break"
                           : type.find("ASPH") != std::string::npos ? "an asphere"
                                                                    : "a surface";
  Refuse(Current(file), line,
         LensPrintf("%s (TYPE %s): %s", kind.c_str(), QuotedWord(type).c_str(), kSpheresOnly));
  // Reading goes on after a refusal, because the surface may turn out to be the image, where its
  // type does not matter.
  return true;
}

bool ReadCurv(const Words& words, std::string_view, int line, ZemaxFile* file,
              LensProblem* problem) {
  return Number(words, 1, line, &Current(file)->curvature, problem);
}

bool ReadDisz(const Words& words, std::string_view, int line, ZemaxFile* file,
              LensProblem* problem) {
  ZemaxSurface* surface = Current(file);
  surface->thicknessLine = line;
  // INFINITY is tested first because it is not a number to parse; it is usual for the object and
  // is refused later only for a surface inside the lens.
  surface->infinite = words.size() >= 2 && SameWord(words[1], "INFINITY");
  return surface->infinite || Number(words, 1, line, &surface->thickness, problem);
}

bool ReadGlas(const Words& words, std::string_view, int line, ZemaxFile* file,
              LensProblem* problem) {
  ZemaxSurface* surface = Current(file);
  surface->glassLine = line;
  const std::string name = words.size() >= 2 ? QuotedWord(words[1]) : "\"\"";
  if (words.size() >= 2 && SameWord(words[1], "MIRROR")) {
    Refuse(surface, line, "a mirror (GLAS MIRROR): this program reads lenses that only refract");
    return true;
  }
  double index = 0.0;
  // The words count from GLAS itself, so "GLAS NAME 1 0 1.67 47.1" has its index 1.67 in words[4]
  // and its Abbe number 47.1 in words[5]. An index that is absent, unreadable or 0 means the glass
  // is known by name only.
  if (words.size() < 5 || !ParseDecimal(words[4], &index) || index == 0.0) {
    Refuse(surface, line, LensPrintf("glass %s is given by name only: this program needs its "
                                     "n_d and V_d in the 5th and 6th fields of GLAS",
                                     name.c_str()));
    return true;
  }
  surface->index = index;
  surface->abbe = 0.0;
  // With five fields the Abbe number stays 0, no dispersion; a sixth that is not a number stops
  // the whole reading.
  return words.size() < 6 || Number(words, 5, line, &surface->abbe, problem);
}

bool ReadDiam(const Words& words, std::string_view, int line, ZemaxFile* file,
              LensProblem* problem) {
  // The line is kept apart from the value so that a missing DIAM and a DIAM of 0 get different
  // messages.
  Current(file)->diameterLine = line;
  return Number(words, 1, line, &Current(file)->semiDiameter, problem);
}

bool ReadStop(const Words&, std::string_view, int line, ZemaxFile* file, LensProblem*) {
  Current(file)->stopLine = line;
  return true;
}

bool ReadConi(const Words& words, std::string_view, int line, ZemaxFile* file,
              LensProblem* problem) {
  double conic = 0.0;
  if (!Number(words, 1, line, &conic, problem)) {
    return false;
  }
  // A conic constant of 0 is a plain sphere, so the record itself is no reason to refuse.
  if (conic != 0.0) {
    Refuse(Current(file), line, LensPrintf("a conic (CONI %g): %s", conic, kSpheresOnly));
  }
  return true;
}

// Ties a keyword to its reader. A reader returns false only with *problem set, which ends the
// reading; a refusal noted on a surface still returns true.
struct Record {
  const char* keyword;
  bool inSurface;  // read only after a SURF (before one, ignored)
  bool (*read)(const Words& words, std::string_view line, int lineNumber, ZemaxFile* file,
               LensProblem* problem);
};

constexpr Record kRecords[] = {
    {"NAME", false, ReadName}, {"UNIT", false, ReadUnit}, {"MODE", false, ReadMode},
    {"SURF", false, ReadSurf}, {"TYPE", true, ReadType},  {"CURV", true, ReadCurv},
    {"DISZ", true, ReadDisz},  {"GLAS", true, ReadGlas},  {"DIAM", true, ReadDiam},
    {"STOP", true, ReadStop},  {"CONI", true, ReadConi},
};

bool HasControlCharacter(std::string_view line) {
  // Tabs are let through as blanks. The cast matters where char is signed: bytes of UTF-8 past
  // ASCII would be negative there and count as below 0x20.
  return std::any_of(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
  });
}

bool ReadRecords(std::string_view text, ZemaxFile* file, LensProblem* problem) {
  const std::vector<std::string_view> lines = TextLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    // Tested before the keyword is looked at, so a damaged line is an error even where its record
    // would be ignored. ASCII text in UTF-16 has a NUL in every other byte, hence the hint in the
    // message.
    if (HasControlCharacter(lines[i])) {
      *problem = {line, lines[i].find('\0') != std::string_view::npos
                            ? "a NUL character: the file is damaged, or UTF-16 without its "
                              "byte-order mark"
                            : "a control character: the file is damaged, or not text"};
      return false;
    }
    const Words words = LineWords(lines[i]);
    if (words.empty()) {
      continue;
    }
    // The keywords are all different, so at most one reader runs for a line, and a line that
    // matches none is ignored.
    for (const Record& record : kRecords) {
      if (words[0] == record.keyword && (!record.inSurface || file->count > 0) &&
          !record.read(words, lines[i], line, file, problem)) {
        return false;
      }
    }
  }
  return true;
}

// The radius of curvature `curvature` (0: flat), to 15 significant digits:
// a radius written as its curvature in 16 or 17 digits comes back as it was
// written, not an ulp off.
double RadiusOf(double curvature) {
  if (curvature == 0.0) {
    return 0.0;
  }
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.15g", 1.0 / curvature);
  double radius = 0.0;
  // If the rounded text does not parse, the plain quotient is used and the range check in
  // ToLensSurface judges it.
  return ParseDecimal(digits, &radius) ? radius : 1.0 / curvature;
}

// A surface of the lens from what its SURF said, or false with the first
// thing about it this program cannot take.
bool ToLensSurface(const ZemaxSurface& in, LensSurface* out, LensProblem* problem) {
  // A refusal goes before the range checks, since the numbers of such a surface do not describe a
  // sphere or plane.
  if (in.refusedLine != 0) {
    *problem = {in.refusedLine, in.refused};
    return false;
  }
  const double radius = RadiusOf(in.curvature);
  const int line = in.line;
  // The negated comparison also catches a NaN. CURV 0.000001 is a radius of 1e6 mm and fails here,
  // while CURV 0 gives radius 0 and passes as flat. The chain reports the first failing value, and
  // *out is written only when all pass, with the semi-diameter doubled: DIAM 12.6 becomes a
  // diameter of 25.2.
  if (!(std::fabs(radius) <= 1e5)) {
    *problem = {line, LensPrintf("CURV %g is a radius of %g mm: radii must be within 1e5 mm "
                                 "(CURV 0 is flat)",
                                 in.curvature, radius)};
  } else if (in.infinite || std::fabs(in.thickness) > 1e3) {
    *problem = {in.thicknessLine, "DISZ: a thickness inside the lens must be finite, within "
                                  "1000 mm"};
  } else if (!(in.index > 0.0 && in.index <= 3.0)) {
    *problem = {in.glassLine, LensPrintf("GLAS: n_d %g must be above 0 up to 3", in.index)};
  } else if (in.abbe != 0.0 && !(in.abbe >= 10.0 && in.abbe <= 150.0)) {
    *problem = {in.glassLine, LensPrintf("GLAS: V_d %g must be 0 (no dispersion) or from 10 to "
                                         "150",
                                         in.abbe)};
  } else if (!(in.semiDiameter > 0.0 && in.semiDiameter <= 500.0)) {
    *problem = {in.diameterLine != 0 ? in.diameterLine : line,
                in.diameterLine != 0 ? LensPrintf("DIAM %g: the semi-diameter must be above 0 "
                                                  "up to 500 mm",
                                                  in.semiDiameter)
                                     : std::string("the surface has no DIAM (its semi-diameter)")};
  } else {
    *out = {radius, in.thickness, in.index, in.abbe, 2.0 * in.semiDiameter, in.stopLine != 0,
            line};
    return true;
  }
  return false;
}

// Appends `surface` to the lens; a curved stop becomes a flat stop of its
// own at the surface's vertex, on the side the surface bows away from.
bool Append(const LensSurface& surface, int stopLine, Lens* lens, LensProblem* problem) {
  const int needed = surface.stop && surface.radius != 0.0 ? 2 : 1;
  // Room for both surfaces is checked before either is added: with 31 in place and a limit of 32,
  // a flat stop still fits but a curved one does not.
  if (lens->count + needed > kMaxLensSurfaces) {
    *problem = {surface.line, LensPrintf("more than %d surfaces%s", kMaxLensSurfaces,
                                         needed == 2 ? " (with the flat stop put in for the "
                                                       "curved one)"
                                                     : "")};
    return false;
  }
  if (needed == 1) {
    lens->surfaces[lens->count++] = surface;
    return true;
  }
  // What lies in front of the new surface: the medium after the previous one, or air when this is
  // the first.
  const LensSurface before = lens->count > 0 ? lens->surfaces[lens->count - 1]
                                             : LensSurface{0, 0, 1.0, 0.0, 0, false, 0};
  LensSurface curved = surface;
  curved.stop = false;
  // The stop goes in front, with no thickness and the medium already there, so it bends no
  // paraxial ray; the curved surface keeps its own thickness and glass.
  if (surface.radius > 0.0) {
    lens->surfaces[lens->count++] = {0.0, 0.0, before.ior, before.abbe, surface.diameter, true,
                                     stopLine};
    lens->surfaces[lens->count++] = curved;
  } else {
    // The stop goes behind and takes over the thickness and glass. A surface of radius -30,
    // thickness 5 and index 1.6 becomes the same curve with thickness 0, then a flat stop with
    // thickness 5 and index 1.6, so the total length is unchanged.
    curved.thickness = 0.0;
    lens->surfaces[lens->count++] = curved;
    lens->surfaces[lens->count++] = {0.0, surface.thickness, surface.ior, surface.abbe,
                                     surface.diameter, true, stopLine};
  }
  return true;
}

bool BuildLens(const ZemaxFile& file, const char* fileName, Lens* lens, LensProblem* problem) {
  if (file.count < 2) {
    *problem = {file.count == 0 ? 1 : file.surfaces[0].line,
                LensPrintf("%d SURF record%s: a Zemax file has the object (SURF 0), the lens's "
                           "surfaces and the image",
                           file.count, file.count == 1 ? "" : "s")};
    return false;
  }
  const ZemaxSurface& object = file.surfaces[0];
  // The lens model has no place for a medium in front: IndexAfterSurface gives 1 before the first
  // surface.
  if (object.index != 1.0) {
    *problem = {object.glassLine, "the object space (SURF 0) is glass: the light must come "
                                  "through air"};
    return false;
  }
  // Starts after the object and ends before the image: of 10 SURF records, 1 to 8 become the lens.
  // With only two records nothing is added, and the empty lens goes to CheckLens.
  for (int i = 1; i + 1 < file.count; ++i) {
    LensSurface surface;
    if (!ToLensSurface(file.surfaces[i], &surface, problem) ||
        !Append(surface, file.surfaces[i].stopLine, lens, problem)) {
      return false;
    }
  }
  // Comes before the aperture is set, since FullApertureFNumber gives 0 for a lens without a stop
  // or a focus.
  if (!CheckLens(*lens, kStopHint, problem)) {
    return false;
  }
  StartAtFullAperture(lens);
  NameLens(file.name, fileName, lens);
  return true;
}

}  // namespace

bool ParseZemaxLens(const char* text, size_t size, const char* fileName, Lens* lens,
                    char* message, size_t messageSize) {
  LensProblem problem{0, ""};
  std::string utf8;
  // Measured on the bytes as given, before decoding changes their number; a file of exactly the
  // limit is still read. The problem's line stays 0, as no line is to blame.
  if (size > static_cast<size_t>(kMaxLensFileBytes)) {
    problem.what = LensPrintf("over %ld KiB, not read", kMaxLensFileBytes / 1024);
  } else if (DecodeText(text, size, &utf8, &problem.what, &problem.line)) {
    ZemaxFile file;
    // Both passes work on this local lens, which is copied out only when they succeed, so a
    // failure halfway leaves the caller's lens as it was.
    Lens read = DefaultLens();
    if (ReadRecords(utf8, &file, &problem) && BuildLens(file, fileName, &read, &problem)) {
      *lens = read;
      return true;
    }
  }
  WriteLensMessage(fileName, problem, message, messageSize);
  return false;
}
