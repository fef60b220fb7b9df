// SPDX-License-Identifier: GPL-3.0-or-later
// The design of the band gain filter (band_gain_filter.h) from one ear's
// per-bin gains: a minimum-phase FIR with the magnitude response the weighted
// overlap-add of the engine's frames gives the same gains.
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
// A design runs whenever a block moves the gains: its logarithms, sines and
// cosines are taken four or eight bins at once (the C library's vector
// functions), see docs/board.md, "Speed".
#pragma once

#include <array>
#include <memory>

#include "board/engine/filter_sums.h"
#include "board/engine/real_fft.h"

namespace varnholt::board {

// One per engine, shared by its ears.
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

}  // namespace varnholt::board
