// The ghosts' fits made on several threads are those one thread makes, bit
// for bit: every channel's pieces, rims, domain, inner fits and figures, and
// the split parts in the order one thread numbers them. The channels of a
// lens without dispersion or film are fitted once; with either, each its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "optics/ghost_fit.h"
#include "optics/lens_file.h"
#include "optics/paraxial.h"
#include "tests/optics/optics_presets.h"

namespace {

// Bit-identical doubles (memcmp: -0 and +0, or two NaNs, differ).
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SamePiece(const GhostFitPiece& a, const GhostFitPiece& b) {
  bool same = SameBits(a.tLow, b.tLow) && SameBits(a.tHigh, b.tHigh) && a.degree == b.degree &&
              SameBits(a.rimDegree, b.rimDegree) &&
              SameBits(a.landingX, b.landingX) && SameBits(a.landingY, b.landingY) &&
              SameBits(a.stopX, b.stopX) && SameBits(a.stopY, b.stopY) &&
              SameBits(a.transmission, b.transmission) && SameBits(a.incidence, b.incidence) &&
              a.grazing == b.grazing && SameBits(a.radicand, b.radicand) && SameBits(a.rootX, b.rootX) &&
              SameBits(a.rootY, b.rootY) && SameBits(a.rootT, b.rootT) && a.quotient == b.quotient &&
              SameBits(a.denominatorX, b.denominatorX) && SameBits(a.denominatorY, b.denominatorY);
  for (int r = 0; r < kMaxFitRims; ++r) {
    same = same && SameBits(a.rim[r], b.rim[r]);
  }
  return same;
}

// What differs between two channels' fits, "" when nothing does.
std::string ChannelDifference(const GhostFitChannel& a, const GhostFitChannel& b) {
  for (int p = 0; p < kMaxFitPieces; ++p) {
    if (a.fitted != b.fitted || a.restricted[p] != b.restricted[p] || a.split[p] != b.split[p]) return "flags";
  }
  if (!a.fitted) return "";
  if (!SameBits(a.scale, b.scale)) return "scale";
  if (a.crossingCount != b.crossingCount || a.rimCount != b.rimCount) return "counts";
  if (!SameBits(a.rimSurface, b.rimSurface) || a.tirRim != b.tirRim ||
      a.tirSurface != b.tirSurface || !SameBits(a.tirFloor, b.tirFloor)) {
    return "rims";
  }
  if (!SameBits(a.paraxialStop, b.paraxialStop)) return "paraxial stop";
  for (int k = 0; k < 2; ++k) {
    if (!SameBits(a.reflection[k].eta2, b.reflection[k].eta2) ||
        !SameBits(a.reflection[k].r, b.reflection[k].r)) {
      return "reflectance";
    }
  }
  if (a.pieceCount != b.pieceCount || !SameBits(a.outerPiece, b.outerPiece)) return "pieces";
  for (int p = 0; p < a.pieceCount; ++p) {
    if (!SamePiece(a.pieces[p], b.pieces[p])) return "piece " + std::to_string(p);
  }
  if (!SameBits(a.domain, b.domain)) return "domain";
  if (a.hasInner != b.hasInner) return "inner fits";
  if (a.hasInner && (!SameBits(a.innerScale, b.innerScale) || !SamePiece(a.inner, b.inner) ||
                     !SameBits(a.innerDomain, b.innerDomain))) {
    return "inner fits";
  }
  const FitAccuracy &x = a.accuracy, &y = b.accuracy;
  if (!SameBits(x.landingMedianPx, y.landingMedianPx) ||
      !SameBits(x.landingP99Px, y.landingP99Px) ||
      !SameBits(x.stopP99Share, y.stopP99Share) || x.rays != y.rays) {
    return "accuracy";
  }
  return "";
}

struct Fits {
  GhostFitSystem one, many;
};

TEST(GhostFitThreads, ManyThreadsFitWhatOneFits) {
  // Each preset with split parts and restricted channels, so that the split
  // parts' numbering is exercised, and the wide angle, whose quotient fits
  // take rays traced past the rims besides; three and eight threads (more
  // than the 2-core machine has) against one.
  int splitParts = 0;
  for (const char* name : {"double-gauss-50", "cooke-triplet", "nakamura-wide-22"}) {
    SCOPED_TRACE(name);
    const Lens lens = PresetLens(name);
    const auto fits = std::make_unique<Fits>();
    ASSERT_TRUE(BuildGhostFits(lens, &fits->one, 1));
    for (const int threads : {3, kMaxFitThreads}) {
      SCOPED_TRACE(threads);
      ASSERT_TRUE(BuildGhostFits(lens, &fits->many, threads));
      const GhostFitSystem &a = fits->one, &b = fits->many;
      ASSERT_EQ(a.count, b.count);
      for (int g = 0; g < a.count; ++g) {
        EXPECT_EQ(a.ghosts[g].first, b.ghosts[g].first);
        EXPECT_EQ(a.ghosts[g].second, b.ghosts[g].second);
        for (int c = 0; c < kLensChannels; ++c) {
          EXPECT_EQ(ChannelDifference(a.ghosts[g].channels[c], b.ghosts[g].channels[c]), "")
              << "ghost " << a.ghosts[g].first << "-" << a.ghosts[g].second << " channel " << c;
        }
      }
      ASSERT_EQ(a.splitCount, b.splitCount);
      for (int k = 0; k < a.splitCount; ++k) {
        EXPECT_TRUE(SamePiece(a.splits[k], b.splits[k])) << "split part " << k;
      }
      EXPECT_TRUE(SameBits(a.lightCoefficients, b.lightCoefficients));
    }
    splitParts += fits->one.splitCount;
  }
  EXPECT_GT(splitParts, 1);
}

// The split parts that channel c's fits copied from channel 0's: each the
// same fits under a number of its own; and every other part of the channel
// the same. Returns how many split parts were compared.
int CompareSameChannels(const GhostFitSystem& plain) {
  int splitParts = 0;
  for (int g = 0; g < plain.count; ++g) {
    const GhostFitChannel* ch = plain.ghosts[g].channels;
    for (int c = 1; c < kLensChannels; ++c) {
      GhostFitChannel renumbered = ch[c];  // its split parts are copies of the first's
      for (int p = 0; p < kMaxFitPieces; ++p) {
        if (renumbered.outerPiece[p] >= 0) {
          EXPECT_TRUE(
              SamePiece(plain.splits[ch[c].outerPiece[p]], plain.splits[ch[0].outerPiece[p]]));
          EXPECT_NE(ch[c].outerPiece[p], ch[0].outerPiece[p]);
          renumbered.outerPiece[p] = ch[0].outerPiece[p];
          ++splitParts;
        }
      }
      EXPECT_EQ(ChannelDifference(renumbered, ch[0]), "") << "ghost " << g << " channel " << c;
    }
  }
  return splitParts;
}

// The double-Gauss as a lens table: its indices are the d line's in every
// channel, and without a coating its three channels trace the same rays.
// Coated, the film's phase tells them apart; the preset's glasses disperse.
// It has no split part (its grazing ghosts are fitted whole): the Cooke
// triplet given its blue indices in every channel, without its dispersion
// and coating, has split parts to see copied.
TEST(GhostFitThreads, ChannelsOfTheSameRaysShareTheirFitsAndNoOthers) {
  const auto lens = std::make_unique<Lens>();
  char message[256];
  const auto fits = std::make_unique<Fits>();
  *lens = PresetLens("cooke-triplet");
  for (int s = 0; s < lens->count; ++s) {
    lens->surfaces[s].ior = IndexAfterSurface(*lens, s, kChannelWavelengthNm[2]);
    lens->surfaces[s].abbe = 0.0;
  }
  lens->coating.kind = CoatingKind::None;
  ASSERT_TRUE(BuildGhostFits(*lens, &fits->one));
  int splitParts = CompareSameChannels(fits->one);
  ASSERT_TRUE(ReadLensFile(GLARESCOPE_SOURCE_DIR "/tests/optics/lens_formats/double-gauss-50.dat",
                           lens.get(), message, sizeof message))
      << message;
  ASSERT_TRUE(BuildGhostFits(*lens, &fits->one));
  splitParts += CompareSameChannels(fits->one);
  EXPECT_GT(splitParts, 0) << "no split part to see copied";
  lens->coating.kind = CoatingKind::QuarterWave;
  ASSERT_TRUE(BuildGhostFits(*lens, &fits->many));
  const GhostFitChannel* coated = fits->many.ghosts[0].channels;
  EXPECT_NE(ChannelDifference(coated[0], coated[1]), "");
  EXPECT_NE(ChannelDifference(coated[1], coated[2]), "");
  ASSERT_TRUE(BuildGhostFits(PresetLens("cooke-triplet"), &fits->many));
  const GhostFitChannel* dispersed = fits->many.ghosts[0].channels;
  EXPECT_NE(ChannelDifference(dispersed[0], dispersed[1]), "");
  EXPECT_NE(ChannelDifference(dispersed[1], dispersed[2]), "");
}

}  // namespace
