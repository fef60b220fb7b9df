// SPDX-License-Identifier: GPL-3.0-or-later
// The board's band level: the power of a band's BinsPerBand bins, summed and
// divided by the window's noise bandwidth, so that a tone at a bin centre
// reads the level of its bin and the bands of a noise add up to its overall
// level. The engine's gain rule reads it; the board's snapshots and the check
// of a fitting with sound show it in dB SPL.
#pragma once

#include <array>

#include "protocol/dsp_protocol.h"

namespace varnholt::board {

// Band (0-based) of a bin above DC (0-based: bins 1..64 at 0..63).
constexpr int BandOfBin(int bin) { return bin / BinsPerBand; }

// The summed power of the bins of `band` (0-based): binPower(bin) for each of
// its bins, 0-based above DC, in order.
template <typename BinPower>
double BandPower(int band, BinPower&& binPower) {
  double sum = 0.0;
  for (int i = 0; i < BinsPerBand; ++i) sum += binPower(band * BinsPerBand + i);
  return sum;
}

// The band level in magnitude units from a band power in squared magnitude
// units.
double BandLevel(double bandPower);
// BandLevel of every band's BandPower, from the powers of the bins above DC
// (0-based), for all bands at once.
std::array<double, BandCount> BandLevels(const std::array<double, BinCount>& binPower);
// The band power of a band level in magnitude units: BandLevel's inverse.
double BandPowerOf(double bandLevel);

// The same in dB SPL (20·log10 of the level less LevelOffsetDb); -infinity
// for a band power of 0.
double BandLevelDbSpl(double bandPower);

}  // namespace varnholt::board
