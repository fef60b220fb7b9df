// SPDX-License-Identifier: GPL-3.0-or-later
// A fitting's Max Output rows as hearing levels, to be drawn on the
// audiogram beside the UCLs: each band's row (dB SPL at the eardrum) brought
// back to dB HL at the band's frequency by level_conversions.h.
#pragma once

#include <array>

#include "config/hac_layout.h"
#include "fitting/audiogram.h"

namespace varnholt::fitting {

// Per ear (by EarIndex), a point per band whose row holds a whole number.
using MaxOutputLevels = std::array<EarThresholds, 2>;

MaxOutputLevels MaxOutputLevelsOf(const Configuration& configuration);

}  // namespace varnholt::fitting
