// Fitting the ghosts' polynomials to exactly traced rays, when a lens is read.
//
// For each ghost and channel, rays are traced at kFitSlopeSamples light
// angles from 0 to 36 degrees, on a grid over the box of entrance points
// whose rays pass the full stop at every crossing (found from the paraxial
// discs, then grown while rays pass at its edge, and for a ghost left short
// of rays, narrowed to where they pass). Only x >= 0 is traced: the
// mirror symmetry gives the rest, and the bases hold it exactly. A ray enters
// the fit when it lands and comes no further than kFitMargin over any rim or
// the full stop, so that the fit also covers the edge cells a mesh lays just
// outside the passing rays. The fit is the least-squares solution of the
// normal equations G c = A^T b, G = A^T A, over the monomials (scaled so that
// |x|, |y|, t <= 1 on the domain), by Cholesky's factorisation with a small
// ridge (Golub and Van Loan 5.3): the scaled monomials up to degree 7 are far
// from dependent over a domain of rays, and every fit is checked on its rays.
// A channel's inner fits (for a small opening) are made the same way from
// rays traced afresh over the part of that box whose rays cross the stop near
// its centre (FitInner).
//
// The parts: sampling the rays (ghost_fit_sampling.cpp), the least squares
// (ghost_fit_solve.cpp), grazing fits (ghost_fit_grazing.cpp), quotient
// fits (ghost_fit_quotient.cpp), the checks
// on held-out and guard rays (ghost_fit_checks.cpp), the ranges of angles
// and the inner fits (ghost_fit_ranges.cpp), the domain's cuts
// (ghost_fit_cuts.cpp) and the threads (ghost_fit_threads.cpp); this file
// fits a channel and the lens.
#include "optics/ghost_fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "optics/coating.h"
#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

constexpr double kFadeDegrees = 35.0;
constexpr double kHandOverDegrees = 1.0;  // piece 0 gives way to piece 1 over this (see CollapseGhost):
                                          // within its rays' reach, where it still holds them closely
constexpr double kInnerShare = 0.3;       // the inner reach, a share of the full stop's radius
constexpr int kFewRays = 8 * kMaxFitTerms;  // a ghost with fewer rays is sampled again, narrowing

// The reflectance table of the face `surface` met from medium n1 into n2
// (see ReflectanceTable): s = cos t gives sin^2 i = (1 - s^2) / eta^2.
void FillReflectance(const Lens& lens, double n1, double n2, double wavelengthNm,
                     ReflectanceTable* table) {
  const double eta = n1 / n2;
  table->eta2 = eta * eta;
  for (int k = 0; k < kReflectanceSamples; ++k) {
    const double c = static_cast<double>(k) / (kReflectanceSamples - 1);
    const double sin2 = std::min(1.0, (1.0 - c * c) / table->eta2);
    table->r[k] = static_cast<float>(
        SurfaceReflectanceAt(n1, n2, lens.coating, wavelengthNm, std::sqrt(1.0 - sin2)));
  }
}

// The tail a ghost reflecting last at `first` may be traced through (see
// GhostFitChannel::tailed): the faces after it, where they are at most
// kMaxTailFaces and the stop is not among them (its crossing is fitted).
void LayOutTail(const Lens& lens, const GhostFitSystem& system, int first, int channel, GhostFitChannel* ch) {
  const int last = lens.count - 1;
  ch->tailCount = 0;
  if (first <= system.stop || last - first > kMaxTailFaces) return;
  const double nm = kChannelWavelengthNm[channel];
  double z = 0.0;
  for (int s = 0; s <= last; ++s) {
    const double n1 = IndexAfterSurface(lens, s - 1, nm), n2 = IndexAfterSurface(lens, s, nm);
    if (s == first) ch->turn = {lens.surfaces[s].radius, z, 1.0};
    if (s > first) {
      ch->tail[ch->tailCount] = {lens.surfaces[s].radius, z, n1 / n2};
      FillReflectance(lens, n1, n2, nm, &ch->tailReflection[ch->tailCount++]);
    }
    z += s < last ? lens.surfaces[s].thickness : 0.0;
  }
  ch->tailImageZ = z + system.imageDistance;
}

}  // namespace

void FitChannel(const Lens& lens, const GhostFitSystem& system, int first, int second,
                int channel, GhostFitChannel* ch, SplitPool* pool) {
  *ch = {};
  for (int& outer : ch->outerPiece) {
    outer = -1;
  }
  const double nm = kChannelWavelengthNm[channel];
  FillReflectance(lens, IndexAfterSurface(lens, second - 1, nm), IndexAfterSurface(lens, second, nm),
                  nm, &ch->reflection[0]);
  FillReflectance(lens, IndexAfterSurface(lens, first, nm), IndexAfterSurface(lens, first - 1, nm),
                  nm, &ch->reflection[1]);
  Route r{lens, {first, second, kChannelWavelengthNm[channel], system.imageDistance},
          system.stop, 0, {}, {}, 0, 0};
  FindParaxial(&r);
  LayOutTail(lens, system, first, channel, ch);
  r.tailEvents = ch->tailCount;
  ch->crossingCount = r.crossings;
  for (int k = 0; k < r.crossings; ++k) {
    ch->paraxialStop[k][0] = r.paraxial[k][0];
    ch->paraxialStop[k][1] = r.paraxial[k][1];
  }
  // A ghost the grids leave short of rays is sampled again, each angle's
  // grid narrowed to where its rays pass.
  Box grids[kFitSlopeSamples];
  bool narrowed = false;
  for (const bool narrow : {false, true}) {
    FitScratch().count = 0;
    narrowed = narrow;
    for (int j = 0; j < kFitSlopeSamples; ++j) {
      SampleSlope(r, system, kMaxDegrees * j / (kFitSlopeSamples - 1), narrow, kFullSampling,
                  &ch->domain[j], &grids[j]);
    }
    if (FitScratch().count >= kFewRays) {
      break;
    }
  }
  if (FitScratch().count < 4 * kMaxFitTerms || r.events == 0) {
    return;
  }
  double scale = 0.0;
  for (int n = 0; n < FitScratch().count; ++n) {
    const Sample& s = FitScratch().samples[n];
    scale = std::max(scale, std::max(std::fabs(s.x), std::fabs(s.y)));
  }
  ch->scale = scale;
  ScaleSamples(system, scale, 0);
  FitJob job{ch, {}, 0.0, 0.0, -1, 0.0, kCheckDegrees, false, false, -1, false};
  SampleGuard(r, system, *ch);
  ChooseRims(r, ch, &job);
  HoldOut(r, system, narrowed, scale);
  FitRestricting(r, &job, system, ch, pool);
  if (!ch->restricted[0] && !ch->tailed) {
    FitInner(r, system, job, grids, ch);
  }
  ch->fitted = true;
}

namespace {

// The chief ray's landing, odd in t: c0 t + c1 t^3 + c2 t^5 + c3 t^7, fitted
// to chief rays found by the secant method at 16 angles up to 36 degrees.
void FitLight(const Lens& lens, double imageDistance, int channel, double* c) {
  static Normal normal;
  normal = {};
  normal.n = normal.plain = 4;
  normal.outs = 1;
  const TraceRoute route = {-1, -1, kChannelWavelengthNm[channel], imageDistance};
  const TraceClips none = {false, 1.0, nullptr, 0.0};
  TraceResult result;
  const double maxTan = std::tan(kMaxDegrees * kDegree);
  for (int j = 1; j <= 16; ++j) {
    const double t = std::tan(kMaxDegrees * kDegree * j / 16.0);
    double y = 0.0;
    if (!FindChiefRay(lens, kChannelWavelengthNm[channel], t, &y) ||
        TraceRay3d(lens, route, none, 0.0, y, t, &result) != TraceFate::Landed) {
      continue;
    }
    const double u = t / maxTan;
    const double values[4] = {u, u * u * u, u * u * u * u * u, u * u * u * u * u * u * u};
    Accumulate(&normal, values, &result.landingY);
  }
  FitPolynomial out;
  FitPolynomial* outs[1] = {&out};
  Solve(&normal, outs);
  for (int k = 0; k < 4; ++k) {
    c[k] = out.coefficients[k];
  }
}

}  // namespace

}  // namespace ghost_fitting

using namespace ghost_fitting;  // the public functions below are made of the parts

bool BuildGhostFits(const Lens& lens, GhostFitSystem* system, int threads) {
  static std::mutex fitting;  // one lens at a time: the scratch slots are shared
  const std::lock_guard<std::mutex> one(fitting);
  const auto start = std::chrono::steady_clock::now();
  const int stop = StopIndex(lens);
  const LensFocus green = FocusOf(lens, kChannelWavelengthNm[1]);
  system->count = 0;
  system->splitCount = 0;
  if (stop < 0 || !green.focuses) {
    return false;
  }
  for (int c = 0; c < kLensChannels; ++c) {
    const LensFocus focus = FocusOf(lens, kChannelWavelengthNm[c]);
    if (!focus.focuses) {
      return false;
    }
    system->efl[c] = focus.efl;
  }
  system->imageDistance = green.bfd;
  system->stop = stop;
  system->fullStopRadius = lens.surfaces[stop].diameter / 2.0;
  system->fullFNumber = FullApertureFNumber(lens);
  system->pupilRadius = green.efl / (2.0 * system->fullFNumber);
  system->frontRadius = lens.surfaces[0].diameter / 2.0;
  system->innerReach = kInnerShare * system->fullStopRadius;
  system->maxTan = std::tan(kMaxDegrees * kDegree);
  system->fadeTan = std::tan(kFadeDegrees * kDegree);
  system->handOverTan[0] = std::tan(kSplitDegrees * kDegree);
  system->handOverTan[1] = std::tan((kSplitDegrees + kHandOverDegrees) * kDegree);
  for (int c = 0; c < kLensChannels; ++c) {
    FitLight(lens, system->imageDistance, c, system->lightCoefficients[c]);
  }
  for (int second = 1; second < lens.count; ++second) {
    for (int first = 0; first < second; ++first) {
      if (first == stop || second == stop) {
        continue;
      }
      GhostFit& ghost = system->ghosts[system->count++];
      ghost.first = first;
      ghost.second = second;
    }
  }
  FitAllChannels(lens, system, threads);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  system->fitSeconds = took.count();
  return true;
}

double LightImageHeight(const GhostFitSystem& system, int channel, double t) {
  const double u = t / system.maxTan, u2 = u * u;
  const double* c = system.lightCoefficients[channel];
  return u * (c[0] + u2 * (c[1] + u2 * (c[2] + u2 * c[3])));
}
