// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/prescription_limits.h"

#include <vector>

#include "fitting/level_conversions.h"
#include "fitting/log_frequency_interpolation.h"
#include "fitting/speech_audibility.h"

namespace varnholt::fitting {

double PredictedUclDbHl(double thresholdDbHl) {
  return PredictedUclFloorDbHl + PredictedUclSlope * std::max(0.0, thresholdDbHl - PredictedUclKneeDbHl);
}

double UclAtDbHl(const Audiogram& audiogram, Ear ear, double frequencyHz) {
  const EarThresholds& measured = audiogram.Of(ear, HearingMeasure::Ucl);
  if (!measured.empty()) return InterpolateOverLogFrequency(measured, frequencyHz);
  return PredictedUclDbHl(InterpolateOverLogFrequency(audiogram.Of(ear), frequencyHz));
}

double PrescribedMaxOutputDbSpl(const Audiogram& audiogram, Ear ear, int band) {
  // The UCL and the conversion are straight lines over log frequency between
  // their points, so the lowest value in the band lies at its edges or at
  // one of those points inside it.
  const FrequencyBand span = BoardBandLimits(band - 1);
  const auto inside = [&](double hz) { return hz > span.lowHz && hz < span.highHz; };
  std::vector<double> frequencies{span.lowHz, span.highHz};
  for (HearingMeasure measure : AllMeasures) {
    for (const ThresholdPoint& point : audiogram.Of(ear, measure)) {
      if (inside(point.frequencyHz)) frequencies.push_back(point.frequencyHz);
    }
  }
  for (const LevelConversionPoint& point : LevelConversions) {
    if (inside(point.frequencyHz)) frequencies.push_back(point.frequencyHz);
  }
  double lowest = HighestMaxOutputDbSpl;
  for (double hz : frequencies) lowest = std::min(lowest, HlToEardrumDbSpl(hz, UclAtDbHl(audiogram, ear, hz)));
  return lowest;
}

}  // namespace varnholt::fitting
