// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/log_frequency_interpolation.h"

#include <algorithm>
#include <cmath>

namespace varnholt::fitting {

double InterpolateOverLogFrequency(std::span<const ThresholdPoint> points, double frequencyHz) {
  if (frequencyHz <= points.front().frequencyHz) return points.front().thresholdDbHl;
  if (frequencyHz >= points.back().frequencyHz) return points.back().thresholdDbHl;
  const auto above = std::upper_bound(points.begin(), points.end(), frequencyHz,
                                      [](double hz, const ThresholdPoint& p) { return hz < p.frequencyHz; });
  const ThresholdPoint& high = *above;
  const ThresholdPoint& low = *(above - 1);
  const double share = std::log(frequencyHz / low.frequencyHz) / std::log(high.frequencyHz / low.frequencyHz);
  return low.thresholdDbHl + share * (high.thresholdDbHl - low.thresholdDbHl);
}

}  // namespace varnholt::fitting
