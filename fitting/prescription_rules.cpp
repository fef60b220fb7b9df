// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/prescription_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "fitting/log_frequency_interpolation.h"

namespace varnholt::fitting {

std::optional<Rule> RuleNamed(std::string_view name) {
  if (name == "fig6") return Rule::Fig6;
  if (name == "nal-r") return Rule::NalR;
  return std::nullopt;
}

std::string_view RuleName(Rule rule) { return rule == Rule::Fig6 ? "fig6" : "nal-r"; }

std::string_view RuleTitle(Rule rule) {
  return rule == Rule::Fig6 ? "FIG6 (Killion and Fikret-Pasa, 1993)" : "NAL-R (Byrne and Dillon, 1986)";
}

GainTargets Fig6Targets(double h) {
  GainTargets targets;
  if (h >= 20.0) {
    targets.g40 = h <= 60.0 ? h - 20.0 : h - 20.0 - 0.5 * (h - 60.0);
    targets.g65 = h <= 60.0 ? 0.6 * (h - 20.0) : 0.8 * h - 23.0;
  }
  if (h > 40.0) targets.g95 = 0.1 * std::pow(h - 40.0, 1.4);
  return targets;
}

double NalRCorrection(double frequencyHz) {
  static constexpr std::array<ThresholdPoint, 9> k{{{250, -17},
                                                     {500, -8},
                                                     {750, -3},
                                                     {1000, 1},
                                                     {1500, 1},
                                                     {2000, -1},
                                                     {3000, -2},
                                                     {4000, -2},
                                                     {6000, -2}}};
  return InterpolateOverLogFrequency(k, frequencyHz);
}

GainTargets NalRTargets(const EarThresholds& ear, double thresholdDbHl, double frequencyHz) {
  double average = 0.0;
  for (double hz : {500.0, 1000.0, 2000.0}) average += InterpolateOverLogFrequency(ear, hz);
  const double gain = std::max(0.0, 0.05 * average + 0.31 * thresholdDbHl + NalRCorrection(frequencyHz));
  return {gain, gain, gain};
}

GainTargets TargetsAt(Rule rule, const EarThresholds& ear, double frequencyHz) {
  const double threshold = InterpolateOverLogFrequency(ear, frequencyHz);
  return rule == Rule::Fig6 ? Fig6Targets(threshold) : NalRTargets(ear, threshold, frequencyHz);
}

double TargetGainAt(const GainTargets& targets, double inputDbSpl) {
  if (inputDbSpl <= SoftDbSpl) return targets.g40;
  if (inputDbSpl >= LoudDbSpl) return targets.g95;
  if (inputDbSpl <= MediumDbSpl) {
    return targets.g40 + (inputDbSpl - SoftDbSpl) / (MediumDbSpl - SoftDbSpl) * (targets.g65 - targets.g40);
  }
  return targets.g65 + (inputDbSpl - MediumDbSpl) / (LoudDbSpl - MediumDbSpl) * (targets.g95 - targets.g65);
}

}  // namespace varnholt::fitting
