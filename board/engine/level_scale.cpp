// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/level_scale.h"

#include <cmath>
#include <numbers>

#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

double SineAmplitude(double dbSpl) {
  return std::numbers::sqrt2 * std::pow(10.0, (dbSpl - UnitRmsDbSpl) / 20.0);
}

// A sine of amplitude A at a bin centre gives a raw magnitude of A·Σw/2; with
// A = SineAmplitude(X) that must become 10^((X + LevelOffsetDb) / 20).
double BinMagnitudeScale() {
  const double gain = std::pow(10.0, (UnitRmsDbSpl + LevelOffsetDb) / 20.0);
  return gain * 2.0 / (std::numbers::sqrt2 * SqrtHannWindowSum());
}

}  // namespace varnholt::board
