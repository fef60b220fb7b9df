// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/static_band_gain.h"

#include <cmath>
#include <limits>

#include "board/engine/level_scale.h"

namespace varnholt::board {

double StaticBandGainDb(double inputDbSpl, double gL, double gH, double K) {
  const double gain = StaticBandGain(std::pow(10.0, (inputDbSpl + LevelOffsetDb) / 20.0), gL, gH, K);
  if (gain <= 0.0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(gain);
}

}  // namespace varnholt::board
