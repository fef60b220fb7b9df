// SPDX-License-Identifier: GPL-3.0-or-later
// Long-term levels of the 16 bands of one signal, measured the way the board's
// engine measures a band (the same window, transform and level scale): the
// mean power of the band's four bins over both frames of a block, divided by
// the window's noise bandwidth, averaged over the blocks added since the last
// Restart. A steady tone in the middle of a band of X dB SPL reads X, and so
// does noise whose share of the power in that band is X dB SPL.
#pragma once

#include <array>
#include <cstdint>

#include "board/engine/compressor_engine.h"
#include "board/engine/overlap_add.h"
#include "board/engine/real_fft.h"

namespace varnholt::fitting {

class BandLevelMeter {
 public:
  BandLevelMeter();

  // The next 128 samples of the signal.
  void Add(const float* block);
  // Forgets the sums so far; the analysis keeps its history.
  void Restart();
  // Band 1..16, in dB SPL; -infinity for silence or before any block.
  double LevelDbSpl(int band) const;

 private:
  board::RealFft fft_;
  board::OverlapAdd analysis_;
  std::array<double, BandCount> powerSums_{};
  std::int64_t blocks_ = 0;
  double magnitudeScale_;
  double noiseBandwidth_;
};

}  // namespace varnholt::fitting
