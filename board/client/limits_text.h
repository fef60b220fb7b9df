// SPDX-License-Identifier: GPL-3.0-or-later
// The board's output limits as people read them, one line per ear:
//   "ceiling 132 dB SPL; bands 100 100 - 105 ... dB SPL" (16 values, "-"
//   for a band without a limit), or "ceiling 132 dB SPL; no band limits".
// `varnholt board status` and the monitor show the same text.
#pragma once

#include <string>

#include "board/engine/output_limits.h"

namespace varnholt::board::client {

std::string EarLimitsText(const OutputLimits& limits, Ear ear);

}  // namespace varnholt::board::client
