// SPDX-License-Identifier: GPL-3.0-or-later
// One-pole smoothing of a band gain, once per block: attack while the gain
// falls, release while it rises, each with its own time constant in blocks.
#pragma once

#include <cstdint>

namespace varnholt::board {

// Share of the remaining distance covered per block: 1 - exp(-1 / blocks),
// or 1 (immediate) for 0 or fewer blocks.
double SmoothingStep(std::int32_t blocks);

inline double SmoothGain(double current, double target, double attackStep, double releaseStep) {
  const double step = target < current ? attackStep : releaseStep;
  return current + (target - current) * step;
}

}  // namespace varnholt::board
