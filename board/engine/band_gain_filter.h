// SPDX-License-Identifier: GPL-3.0-or-later
// The filter that applies one ear's gains to its sound in the time domain, so
// the sound is not held back by the 128-sample frames the gains are decided
// on: a minimum-phase FIR with the magnitude response the weighted
// overlap-add of those frames gives the same per-bin gains.
//
// The filter's taps come from BandFilterDesign (band_filter_design.h).
//
// New gains take over from the old ones over a hop (64 samples), weighted
// as the overlap-add of two square-root Hann frames would. A sudden fall
// between two designs (the output limiter's at the middle of a block) is
// taken without a design, as one scale of the whole filter.
#pragma once

#include <array>

#include "board/engine/band_filter_design.h"

namespace varnholt::board {

class BandGainFilter {
 public:
  using BandGains = BandFilterDesign::BandGains;
  using Taps = BandFilterDesign::Taps;

  // Passes the sound at gain 1.
  BandGainFilter();

  // Whether `gains` want new taps. Gains within 0.001 dB of those the taps
  // were made for do not (a smoothed gain creeps toward its target for a
  // long time), unless they are all equal, which the taps then follow
  // exactly.
  bool Wants(const BandGains& gains) const;
  // Moves to `taps`, designed for `gains`, over the next hop. Once a change
  // ended (gains change once a block).
  void SetTaps(const BandGains& gains, const Taps& taps);
  // Lowers the sound over the next hop so that no band passes `gains`,
  // without a new design: every band by the most any one falls from the
  // gains the taps were made for, until the next SetTaps; nothing for a fall
  // within 0.001 dB, as Wants. Once a change ended, as SetTaps.
  void LowerTo(const BandGains& gains);
  // Filters `count` samples; `in` and `out` may be the same. Returns at
  // least the largest size among the outputs (a NaN when one is NaN).
  float Run(const float* in, float* out, int count);

 private:
  BandGains gains_{};  // those the taps were made for
  Taps taps_{}, previous_{};
  // The inputs: from start_ on, the FilterTaps - 1 before the stretch being
  // filtered, then the stretch's (and stale ones after them, read but
  // weighing nothing). Each stretch goes after the last, and the inputs the
  // next one needs move back to the front only once the room runs out,
  // every HistoryStretches stretches of 64.
  static constexpr int HistoryStretches = 8;
  std::array<float, FilterTaps - 1 + HistoryStretches * FilterStretch> history_{};
  int start_ = 0;
  int faded_;  // samples of the change from previous_ to taps_ done
  // While LowerTo's change runs: the scale the taps take at its end (they
  // are summed as they were, and the sums scaled); 1 otherwise.
  float lowering_ = 1.0f;
};

}  // namespace varnholt::board
