// SPDX-License-Identifier: GPL-3.0-or-later
// The Max Output a fitting prescribes for a band: the most that band may put
// out, in dB SPL at the eardrum (the board's level scale).
//
// From the ear's measured uncomfortable loudness levels (UCL) where it has
// any (interpolated over log frequency, held beyond the measured ones), else
// from a UCL predicted from the threshold; either converted from dB HL to the
// eardrum by level_conversions.h. The prediction follows the average UCLs
// found against threshold by Kamm, Dirks and Mickey (1978) and Bentler and
// Cooley (2001): near 100 dB HL while the threshold is at most 50 dB HL, and
// rising by half a decibel for each decibel of threshold above that.
//
// A band takes the lowest of these across the frequencies it carries.
// Never above HighestMaxOutputDbSpl.
#pragma once

#include <algorithm>

#include "board/engine/output_limits.h"
#include "fitting/audiogram.h"
#include "tables/level_limits.h"

namespace varnholt::fitting {

// The board's ceiling or the tables' top, whichever is lower.
inline constexpr double HighestMaxOutputDbSpl =
    std::min(board::DefaultCeilingDbSpl, static_cast<double>(HighestLevelDbSpl));

inline constexpr double PredictedUclFloorDbHl = 100.0;
inline constexpr double PredictedUclKneeDbHl = 50.0;
inline constexpr double PredictedUclSlope = 0.5;

double PredictedUclDbHl(double thresholdDbHl);

// The ear's UCL at a frequency: the measured ones interpolated, else the one
// predicted from the ear's interpolated threshold.
double UclAtDbHl(const Audiogram& audiogram, Ear ear, double frequencyHz);

// The lowest UclAtDbHl at the eardrum across the frequencies band `band`
// (1 to BandCount) carries, so that no frequency in the band may be driven
// past the UCL there; no higher than HighestMaxOutputDbSpl.
double PrescribedMaxOutputDbSpl(const Audiogram& audiogram, Ear ear, int band);

}  // namespace varnholt::fitting
