// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/prescription_limits.h"

#include "fitting/level_conversions.h"
#include "fitting/log_frequency_interpolation.h"

namespace varnholt::fitting {

double PredictedUclDbHl(double thresholdDbHl) {
  return PredictedUclFloorDbHl + PredictedUclSlope * std::max(0.0, thresholdDbHl - PredictedUclKneeDbHl);
}

double UclAtDbHl(const Audiogram& audiogram, Ear ear, double frequencyHz) {
  const EarThresholds& measured = audiogram.Of(ear, HearingMeasure::Ucl);
  if (!measured.empty()) return InterpolateOverLogFrequency(measured, frequencyHz);
  return PredictedUclDbHl(InterpolateOverLogFrequency(audiogram.Of(ear), frequencyHz));
}

double PrescribedMaxOutputDbSpl(const Audiogram& audiogram, Ear ear, double frequencyHz) {
  return std::min(HighestMaxOutputDbSpl, HlToEardrumDbSpl(frequencyHz, UclAtDbHl(audiogram, ear, frequencyHz)));
}

}  // namespace varnholt::fitting
