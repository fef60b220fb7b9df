// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/band_level.h"

#include <cmath>

#include "board/engine/level_scale.h"
#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

double BandLevel(double bandPower) {
  static const double noiseBandwidth = SqrtHannNoiseBandwidth();
  return std::sqrt(bandPower / noiseBandwidth);
}

double BandLevelDbSpl(double bandPower) { return 20.0 * std::log10(BandLevel(bandPower)) - LevelOffsetDb; }

}  // namespace varnholt::board
