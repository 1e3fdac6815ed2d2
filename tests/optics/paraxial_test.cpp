// The paraxial matrices: determinants, the presets' focal lengths against
// their sources, dispersion from the Abbe number and the stop at an f-number.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "optics/ghosts.h"
#include "optics/paraxial.h"
#include "tests/optics/optics_presets.h"

namespace {

double Determinant(const RayMatrix& m) { return m.a * m.d - m.b * m.c; }

// A doublet whose image space is glass of 1.5 (an immersed sensor), so that
// n_first / n_last is not 1.
Lens ImmersedLens() {
  const LensRow rows[] = {{40.0, 5.0, 1.7, 20.0}, {0.0, 2.0, 1.7, 12.0}, {-60.0, 3.0, 1.5, 20.0}};
  return LensFromRows(rows, 3, 1);
}

struct DeterminantCase {
  std::string what;
  Lens lens;
  double nLast;
};

TEST(Paraxial, EveryDeterminantIsTheFirstIndexOverTheLast) {
  std::vector<DeterminantCase> cases = {{"immersed", ImmersedLens(), 1.5}};
  const std::vector<std::string> presets = PresetNames();
  for (const std::string& preset : presets) {
    cases.push_back({preset.c_str(), PresetLens(preset), 1.0});  // every preset ends in air
  }
  static GhostSystem system;
  for (const DeterminantCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int channel = 0; channel < kLensChannels; ++channel) {
      EXPECT_NEAR(Determinant(LensMatrix(c.lens, kChannelWavelengthNm[channel])), 1.0 / c.nLast,
                  1e-12);
    }
    ASSERT_TRUE(BuildGhostSystem(c.lens, 8.0, &system));
    for (int g = 0; g < system.count; ++g) {
      for (const GhostChannel& ch : system.ghosts[g].channels) {
        EXPECT_NEAR(ch.a * ch.d - ch.b * ch.c, 1.0 / c.nLast, 1e-9)
            << system.ghosts[g].first << "," << system.ghosts[g].second;
      }
    }
  }
}

// A preset's figures as its source states them, at the d line.
struct SourceCase {
  const char* preset;
  double statedEfl;  // mm, the focal length the source names
  double tolerance;  // of the focal length, as a fraction: 0.005, or more where `why` says
  const char* why;   // why the table does not give the stated figure ("" when it does)
  double bfd, fnumber;  // mm and f/ at the full stop, from the notes' paraxial traces (0: none)
};

// The comment at the head of a preset's file: its leading '#' lines.
std::string PresetComment(const std::string& preset) {
  std::ifstream file(std::string(GLARESCOPE_SOURCE_DIR) + "/lenses/" + preset + ".toml");
  std::string comment, line;
  while (std::getline(file, line) && line.rfind('#', 0) == 0) {
    comment += line + "\n";
  }
  return comment;
}

// Whether `text` names a page ("p. " and a digit) or says it has none ("no page").
bool NamesAPage(const std::string& text) {
  for (size_t at = text.find("p. "); at != std::string::npos; at = text.find("p. ", at + 1)) {
    if (at + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 3]))) {
      return true;
    }
  }
  return text.find("no page") != std::string::npos;
}

// The figure of a "# Stated focal length: <f> mm" line in `comment`; -1 when
// there is none. (Searched by hand: GCC 12's std::regex trips its own
// may-be-uninitialized warning in the sanitizer build.)
double StatedFocalLength(const std::string& comment) {
  const std::string label = "# Stated focal length: ";
  const size_t at = comment.find(label);
  if (at == std::string::npos) {
    return -1.0;
  }
  const char* figure = comment.c_str() + at + label.size();
  char* end = nullptr;
  const double mm = std::strtod(figure, &end);
  return end != figure && std::strncmp(end, " mm", 3) == 0 ? mm : -1.0;
}

// What a preset's comment must say: its source with the page (or why there is
// none), the focal length the source states, the same as the test's, and why
// the table misses it where it does.
void ExpectTheCommentNamesItsSource(const std::string& preset, double statedEfl, bool missed) {
  const std::string comment = PresetComment(preset);
  EXPECT_NE(comment.find("# Source: "), std::string::npos) << comment;
  EXPECT_TRUE(NamesAPage(comment)) << comment;
  EXPECT_EQ(StatedFocalLength(comment), statedEfl) << comment;
  EXPECT_EQ(comment.find("# Why the focal length") != std::string::npos, missed) << comment;
}

// Every preset in lenses/ has its row, and its focal length is its source's
// within 0.5 % (or the preset's comment, repeated here, says why not).
TEST(Paraxial, PresetsFocusWhereTheirSourcesSay) {
  const SourceCase cases[] = {
      // Tronnier's double-Gauss, MLD p. 312: named 50 mm; the table gives 50.36.
      {"double-gauss-50", 50.0, 0.008, "50 mm is the nominal figure; the table gives 50.36 mm",
       36.11, 2.03},
      // The tutorial's Cooke triplet: 50 mm, entrance pupil 10 mm (f/5).
      {"cooke-triplet", 50.0, 0.005, "", 0.0, 5.0},
      // Sigler's telephoto, MLD p. 175, scaled to 250 mm: the source names 254 mm.
      {"sigler-telephoto-250", 254.0, 0.02,
       "the table as published gives 249.57 mm, the 250 mm it was scaled to", 105.07, 5.42},
      // Nakamura's wide angle, MLD p. 360, scaled to 22 mm.
      {"nakamura-wide-22", 22.0, 0.005, "", 14.32, 2.68},
  };
  std::set<std::string> covered;
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.preset);
    covered.insert(c.preset);
    EXPECT_EQ(c.tolerance > 0.005, c.why[0] != '\0');
    ExpectTheCommentNamesItsSource(c.preset, c.statedEfl, c.why[0] != '\0');
    const Lens lens = PresetLens(c.preset);
    const LensFocus focus = FocusOf(lens, kDLineNm);
    EXPECT_TRUE(focus.focuses);
    EXPECT_NEAR(focus.efl, c.statedEfl, c.tolerance * c.statedEfl);
    if (c.bfd > 0.0) {
      EXPECT_NEAR(focus.bfd, c.bfd, 0.01);
    }
    EXPECT_NEAR(FullApertureFNumber(lens), c.fnumber, 0.01);
  }
  // The telephoto's scale: 250 mm within 0.5 %.
  EXPECT_NEAR(FocusOf(PresetLens("sigler-telephoto-250"), kDLineNm).efl, 250.0, 1.25);
  for (const std::string& name : PresetNames()) {
    EXPECT_EQ(covered.count(name), 1u) << name << " has no source figures here";
  }
}

TEST(Paraxial, AFlatPlateHasNoPowerAndAThinLensTheLensmakersFocus) {
  const LensRow plate[] = {{0.0, 10.0, 1.5, 20.0}, {0.0, 1.0, 1.0, 20.0}};
  EXPECT_EQ(LensMatrix(LensFromRows(plate, 2, 1), kDLineNm).c, 0.0);
  EXPECT_FALSE(FocusOf(LensFromRows(plate, 2, 1), kDLineNm).focuses);
  // 1/f = (n - 1)(1/R1 - 1/R2) for a thin biconvex lens: f = 100 mm.
  const LensRow thin[] = {{0.0, 0.0, 1.0, 10.0}, {100.0, 0.0, 1.5, 20.0}, {-100.0, 0.0, 1.0, 20.0}};
  const LensFocus focus = FocusOf(LensFromRows(thin, 3, 0), kDLineNm);
  EXPECT_NEAR(focus.efl, 100.0, 1e-9);
  EXPECT_NEAR(focus.bfd, 100.0, 1e-9);
  // A negative lens spreads light.
  const LensRow negative[] = {
      {0.0, 0.0, 1.0, 10.0}, {-100.0, 0.0, 1.5, 20.0}, {100.0, 0.0, 1.0, 20.0}};
  EXPECT_FALSE(FocusOf(LensFromRows(negative, 3, 0), kDLineNm).focuses);
}

struct GlassCase {
  double nd, abbe;
};

TEST(Paraxial, TheCauchyIndexKeepsTheAbbeNumberAndTheDLine) {
  const GlassCase glasses[] = {{1.5168, 64.17}, {1.670, 47.1}, {1.62004, 36.37}, {1.717, 48.0}};
  for (const GlassCase& g : glasses) {
    SCOPED_TRACE(g.nd);
    const double nF = IndexAt(g.nd, g.abbe, kFLineNm);
    const double nC = IndexAt(g.nd, g.abbe, kCLineNm);
    EXPECT_NEAR((g.nd - 1.0) / (nF - nC), g.abbe, 1e-9);
    EXPECT_NEAR(IndexAt(g.nd, g.abbe, kDLineNm), g.nd, 1e-12);
    EXPECT_GT(IndexAt(g.nd, g.abbe, 450.0), IndexAt(g.nd, g.abbe, 550.0));
    EXPECT_GT(IndexAt(g.nd, g.abbe, 550.0), IndexAt(g.nd, g.abbe, 650.0));
    EXPECT_EQ(IndexAt(g.nd, 0.0, 450.0), g.nd);  // no dispersion
  }
  EXPECT_EQ(IndexAt(1.0, 50.0, 450.0), 1.0);  // air
}

TEST(Paraxial, TheStopNarrowsWithTheFNumberAndOpensNoFurtherThanFull) {
  const Lens lens = PresetLens("double-gauss-50");
  const double full = 17.1 / 2.0;
  EXPECT_DOUBLE_EQ(StopRadiusAt(lens, 1.4), full);  // faster than f/2.03: fully open
  EXPECT_DOUBLE_EQ(StopRadiusAt(lens, 2.0), full);
  EXPECT_NEAR(StopRadiusAt(lens, 8.0), full * FullApertureFNumber(lens) / 8.0, 1e-12);
  EXPECT_NEAR(StopRadiusAt(lens, 16.0) * 2.0, StopRadiusAt(lens, 8.0), 1e-12);
}

}  // namespace
