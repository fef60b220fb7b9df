// SPDX-License-Identifier: GPL-3.0-or-later
// The filter that applies one ear's gains to its sound in the time domain, so
// the sound is not held back by the 128-sample frames the gains are decided
// on: a minimum-phase FIR with the magnitude response the weighted
// overlap-add of those frames gives the same per-bin gains.
//
// That response is the gains' zero-phase impulse response (their 128-point
// inverse FFT, taken periodically) tapered by the correlation of the
// analysis and synthesis windows, 255 taps about a centre; applied as it is
// it would hold the sound back 127 samples. Its minimum-phase counterpart
// (by the real cepstrum, over 512 points) has the same magnitude and
// starts at once: with every gain equal it is that gain with no delay at
// all, exactly; where the gains differ between bands, frequencies near a
// change of gain arrive a little later.
//
// New gains take over from the old ones over a hop (64 samples), weighted
// as the overlap-add of two square-root Hann frames would.
#pragma once

#include <array>
#include <memory>

#include "board/engine/real_fft.h"

namespace varnholt::board {

// Taps of the filter (5.3 ms at 24 kHz).
inline constexpr int FilterTaps = 128;

// The design of the filter from per-bin gains; one per engine, shared by its ears.
class BandFilterDesign {
 public:
  using BinGains = std::array<float, RealFft::SpectrumSize>;
  using Taps = std::array<float, FilterTaps>;

  BandFilterDesign();
  ~BandFilterDesign();
  // Taps with the overlap-add's magnitude response for `gains` (bins 0..64),
  // the last one first: taps[FilterTaps - 1] weighs the newest sample.
  void Design(const BinGains& gains, Taps& taps);

 private:
  struct Ffts;
  RealFft frame_;
  std::unique_ptr<Ffts> long_;
};

class BandGainFilter {
 public:
  using BinGains = BandFilterDesign::BinGains;

  // Passes the sound at gain 1.
  BandGainFilter();

  // Moves to new per-bin gains over the next hop. Gains within 0.001 dB of
  // those the taps were made for change nothing (a smoothed gain creeps
  // toward its target for a long time), unless they are all equal, which
  // the taps then follow exactly.
  void SetGains(BandFilterDesign& design, const BinGains& gains);
  // Filters `count` samples; `in` and `out` may be the same.
  void Run(const float* in, float* out, int count);

 private:
  using Taps = BandFilterDesign::Taps;
  float Apply(const Taps& taps) const;

  BinGains gains_{};  // those the taps were made for
  Taps taps_{}, previous_{};
  // The last FilterTaps inputs, kept twice so they always lie in a row.
  std::array<float, 2 * FilterTaps> history_{};
  int position_ = 0;
  int faded_;  // samples of the change from previous_ to taps_ done
};

}  // namespace varnholt::board
