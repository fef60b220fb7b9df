// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/static_band_gain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/engine/level_scale.h"

namespace varnholt::board {

// Below the knee the low gain applies; once the low gain would carry the band
// past the knee, the output holds at the knee (K / x) until the high gain
// alone carries it further.
double StaticBandGain(double x, double gL, double gH, double K) {
  if (x * gL <= K) return gL;
  return std::max(gH, K / x);
}

double StaticBandGainDb(double inputDbSpl, double gL, double gH, double K) {
  const double gain = StaticBandGain(std::pow(10.0, (inputDbSpl + LevelOffsetDb) / 20.0), gL, gH, K);
  if (gain <= 0.0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(gain);
}

}  // namespace varnholt::board
