// Fitting every ghost's channels over threads, each with its own scratch,
// and gathering the split parts in the ghosts' order.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "optics/coating.h"
#include "optics/ghost_fit_parts.h"

namespace ghost_fitting {

namespace {

// --- The ghosts' channels over threads ----------------------------------------
//
// Each channel of each ghost is fitted on its own, from its own rays: the
// threads take them in turn from one counter, each with its own scratch, and
// write only their channel. The split parts, which a single thread numbers in
// the order it fits them, are gathered afterwards in the ghosts' order, so
// that the fits do not depend on how many threads made them or which took what.
// Channels that trace the same rays (SameRays) are fitted once.

// A fit's split pools, one a slot, and the slot that fitted each channel.
struct ChannelSlots {
  SplitPool pools[kMaxFitThreads];
  int slot[kMaxFitGhosts * kLensChannels];
};

struct FitWork {
  const Lens* lens;
  GhostFitSystem* system;
  ChannelSlots* slots;
  int channels;                 // ghosts times kLensChannels
  int fittedAs[kLensChannels];  // the channel whose fits each channel's are (SameRays)
  std::atomic<int> next;        // the next channel to take
};

// Whether channel `c`'s rays are channel `other`'s: a channel enters its
// fits only through its wavelength, in the glasses' indices and in a thin
// film's phase; with every index the same at both wavelengths (a lens table
// gives no dispersion) and no film, both trace the same rays and fit the same.
bool SameRays(const Lens& lens, int c, int other) {
  if (lens.coating.kind != CoatingKind::None) {
    return false;
  }
  for (int s = 0; s < lens.count; ++s) {
    if (IndexAfterSurface(lens, s, kChannelWavelengthNm[c]) !=
        IndexAfterSurface(lens, s, kChannelWavelengthNm[other])) {
      return false;
    }
  }
  return true;
}

// One thread's share: channels taken in increasing order until none is left,
// each fitted with slot `slot`'s scratch and split pool.
void FitChannels(FitWork* work, int slot) {
  FitSlot() = slot;
  SplitPool& pool = work->slots->pools[slot];
  pool.splitCount = 0;
  for (int item = work->next.fetch_add(1); item < work->channels; item = work->next.fetch_add(1)) {
    GhostFit& ghost = work->system->ghosts[item / kLensChannels];
    const int c = item % kLensChannels;
    if (work->fittedAs[c] == c) {
      FitChannel(*work->lens, *work->system, ghost.first, ghost.second, c, &ghost.channels[c],
                 &pool);
      work->slots->slot[item] = slot;
    }
  }
}

// The channels fitted as another one (SameRays) take its fits, split parts
// included (GatherSplits then numbers them as their own).
void CopySameChannels(const FitWork& work, ChannelSlots* slots, GhostFitSystem* system) {
  for (int item = 0; item < work.channels; ++item) {
    const int c = item % kLensChannels, as = work.fittedAs[c];
    if (as != c) {
      GhostFit& ghost = system->ghosts[item / kLensChannels];
      ghost.channels[c] = ghost.channels[as];
      slots->slot[item] = slots->slot[item - c + as];
    }
  }
}

// The split parts of every channel into the system's, in the ghosts' and
// channels' order, each channel's renumbered. A part past kMaxFitSplits is
// dropped, as a single thread drops it: its piece stays cut back.
void GatherSplits(const ChannelSlots& slots, int channels, GhostFitSystem* system) {
  system->splitCount = 0;
  for (int item = 0; item < channels; ++item) {
    GhostFitChannel& ch = system->ghosts[item / kLensChannels].channels[item % kLensChannels];
    const SplitPool& pool = slots.pools[slots.slot[item]];
    for (int p = 0; p < kMaxFitPieces; ++p) {
      int& outer = ch.outerPiece[p];
      if (outer >= 0) {
        const bool room = system->splitCount < kMaxFitSplits;
        if (room) {
          system->splits[system->splitCount] = pool.splits[outer];
        }
        outer = room ? system->splitCount++ : -1;
      }
      const bool split = outer >= 0;
      ch.restricted[p] = ch.restricted[p] || (ch.split[p] && !split);
      ch.split[p] = split;
    }
  }
}

}  // namespace

void FitAllChannels(const Lens& lens, GhostFitSystem* system, int threads) {
  const int machine = static_cast<int>(std::thread::hardware_concurrency());
  const int wanted = std::clamp(threads > 0 ? threads : machine, 1, kMaxFitThreads);
  static ChannelSlots slots;  // large: kept off the stack
  FitWork work{&lens, system, &slots, system->count * kLensChannels, {}, {0}};
  for (int c = 0; c < kLensChannels; ++c) {
    work.fittedAs[c] = c;
    for (int other = c - 1; other >= 0; --other) {
      work.fittedAs[c] = SameRays(lens, c, other) ? work.fittedAs[other] : work.fittedAs[c];
    }
  }
  std::thread helpers[kMaxFitThreads];
  int started = 0;
  for (int slot = 1; slot < wanted; ++slot) {
    try {
      helpers[started] = std::thread(FitChannels, &work, slot);
      ++started;
    } catch (const std::system_error&) {
      break;
    }
  }
  FitChannels(&work, 0);
  for (int k = 0; k < started; ++k) {
    helpers[k].join();
  }
  CopySameChannels(work, &slots, system);
  GatherSplits(slots, work.channels, system);
}

}  // namespace ghost_fitting
