// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/audiogram_edit.h"

#include <algorithm>
#include <cmath>

namespace varnholt::fitting {
namespace {

EarThresholds::iterator PointAt(EarThresholds& ear, double frequencyHz) {
  return std::lower_bound(ear.begin(), ear.end(), frequencyHz,
                          [](const ThresholdPoint& point, double hz) { return point.frequencyHz < hz; });
}

}  // namespace

double SnappedThresholdDbHl(double dbHl) {
  const double stepped = ThresholdStepDb * std::round(dbHl / ThresholdStepDb);
  return std::clamp(stepped, LowestThresholdDbHl, HighestThresholdDbHl);
}

std::optional<double> ThresholdAt(const EarThresholds& ear, double frequencyHz) {
  for (const ThresholdPoint& point : ear) {
    if (point.frequencyHz == frequencyHz) return point.thresholdDbHl;
  }
  return std::nullopt;
}

void SetThreshold(EarThresholds& ear, double frequencyHz, double thresholdDbHl) {
  const auto at = PointAt(ear, frequencyHz);
  if (at != ear.end() && at->frequencyHz == frequencyHz) {
    *at = {frequencyHz, thresholdDbHl};
  } else {
    ear.insert(at, {frequencyHz, thresholdDbHl});
  }
}

bool ClearThreshold(EarThresholds& ear, double frequencyHz) {
  const auto at = PointAt(ear, frequencyHz);
  if (at == ear.end() || at->frequencyHz != frequencyHz) return false;
  ear.erase(at);
  return true;
}

}  // namespace varnholt::fitting
