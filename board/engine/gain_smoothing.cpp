// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/gain_smoothing.h"

#include <cmath>

namespace varnholt::board {

double SmoothingStep(std::int32_t blocks) {
  // A negative count would otherwise give a negative step, driving the gain away from its target.
  if (blocks <= 0) return 1.0;
  return 1.0 - std::exp(-1.0 / blocks);
}

}  // namespace varnholt::board
