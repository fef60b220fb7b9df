// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/band_level.h"

#include <cmath>

#include "board/engine/level_scale.h"
#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

namespace {

// Worked out on the first call and kept in the static; later calls only read it.
double NoiseBandwidth() {
  static const double noiseBandwidth = SqrtHannNoiseBandwidth();
  return noiseBandwidth;
}

// Power goes with the square of magnitude, hence the root. The bandwidth is passed in so that a
// loop over bands need not go through the static for each one.
double LevelOf(double bandPower, double noiseBandwidth) { return std::sqrt(bandPower / noiseBandwidth); }

}  // namespace

double BandLevel(double bandPower) { return LevelOf(bandPower, NoiseBandwidth()); }

std::array<double, BandCount> BandLevels(const std::array<double, BinCount>& binPower) {
  const double noiseBandwidth = NoiseBandwidth();  // once, so that the bands run several at a time
  std::array<double, BandCount> levels{};
  for (int band = 0; band < BandCount; ++band) {
    levels[band] = LevelOf(BandPower(band, [&binPower](int bin) { return binPower[bin]; }), noiseBandwidth);
  }
  return levels;
}

// Squaring drops the sign, so this undoes BandLevel only for levels of 0 or more.
double BandPowerOf(double bandLevel) { return bandLevel * bandLevel * NoiseBandwidth(); }

// A hundredfold band power is a tenfold level, so it reads 20 dB more.
double BandLevelDbSpl(double bandPower) { return 20.0 * std::log10(BandLevel(bandPower)) - LevelOffsetDb; }

}  // namespace varnholt::board
