// SPDX-License-Identifier: GPL-3.0-or-later
// Editing an audiogram as an audiometer does: thresholds at the audiometric
// frequencies, in 5 dB steps.
#pragma once

#include <array>
#include <optional>

#include "fitting/audiogram.h"

namespace varnholt::fitting {

// The frequencies an audiogram is taken and drawn at, in Hz.
inline constexpr std::array<double, 11> AudiometricFrequenciesHz = {125,  250,  500,  750,  1000, 1500,
                                                                    2000, 3000, 4000, 6000, 8000};
inline constexpr double ThresholdStepDb = 5.0;

// The nearest step to `dbHl`, within LowestThresholdDbHl..HighestThresholdDbHl.
double SnappedThresholdDbHl(double dbHl);

// The threshold at exactly that frequency, if the ear has one.
std::optional<double> ThresholdAt(const EarThresholds& ear, double frequencyHz);

// Sets or replaces the threshold at a frequency (a response, no longer "NR");
// the points stay sorted.
void SetThreshold(EarThresholds& ear, double frequencyHz, double thresholdDbHl);

// Removes the threshold at a frequency; returns whether there was one.
bool ClearThreshold(EarThresholds& ear, double frequencyHz);

}  // namespace varnholt::fitting
