// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/static_band_gain.h"

#include <algorithm>

namespace varnholt::board {

// Below the knee the low gain applies; once the low gain would carry the band
// past the knee, the output holds at the knee (K / x) until the high gain
// alone carries it further.
double StaticBandGain(double x, double gL, double gH, double K) {
  if (x * gL <= K) return gL;
  return std::max(gH, K / x);
}

}  // namespace varnholt::board
