// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/level_conversions.h"

#include "fitting/log_frequency_interpolation.h"

namespace varnholt::fitting {

double EardrumCorrectionDb(double frequencyHz) {
  static const std::array<ThresholdPoint, LevelConversions.size()> corrections = [] {
    std::array<ThresholdPoint, LevelConversions.size()> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
      points[i] = {LevelConversions[i].frequencyHz, LevelConversions[i].retsplDbSpl + LevelConversions[i].recdDb};
    }
    return points;
  }();
  return InterpolateOverLogFrequency(corrections, frequencyHz);
}

double HlToEardrumDbSpl(double frequencyHz, double dbHl) { return dbHl + EardrumCorrectionDb(frequencyHz); }

double EardrumDbSplToHl(double frequencyHz, double dbSpl) { return dbSpl - EardrumCorrectionDb(frequencyHz); }

}  // namespace varnholt::fitting
