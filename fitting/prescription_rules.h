// SPDX-License-Identifier: GPL-3.0-or-later
// Prescription rules: target gains for soft, medium and loud sounds from a
// hearing threshold. Both rules are published starting points for a first
// fitting, not a clinical fitting.
//
// FIG6 (Killion and Fikret-Pasa, 1993), per band from that band's threshold H.
// NAL-R (Byrne and Dillon, 1986), linear: G = X + 0.31 H + k(f), with
// X = 0.05 (H500 + H1000 + H2000) and k a fixed correction by frequency.
#pragma once

#include <optional>
#include <string_view>

#include "fitting/audiogram.h"

namespace varnholt::fitting {

enum class Rule { Fig6, NalR };

// "fig6" and "nal-r"; nothing for any other name.
std::optional<Rule> RuleNamed(std::string_view name);
std::string_view RuleName(Rule rule);
// The rule's published name with its reference, for titles and listings.
std::string_view RuleTitle(Rule rule);

// Target gains in dB for band input levels of 40, 65 and 95 dB SPL.
struct GainTargets {
  double g40 = 0.0;
  double g65 = 0.0;
  double g95 = 0.0;
};

inline constexpr double SoftDbSpl = 40.0, MediumDbSpl = 65.0, LoudDbSpl = 95.0;

GainTargets Fig6Targets(double thresholdDbHl);

// NAL-R's correction k(f) in dB, interpolated over log frequency through its
// table (250 to 6000 Hz) and held beyond it.
double NalRCorrection(double frequencyHz);
// `thresholdDbHl` at `frequencyHz`, `ear` for the three-frequency average;
// a negative gain counts 0.
GainTargets NalRTargets(const EarThresholds& ear, double thresholdDbHl, double frequencyHz);

// The rule's targets at a frequency of one ear, its threshold interpolated.
GainTargets TargetsAt(Rule rule, const EarThresholds& ear, double frequencyHz);

// The target gain at a band input level: the three points (40, G40), (65, G65),
// (95, G95) joined by straight lines, held flat below 40 and above 95 dB SPL.
double TargetGainAt(const GainTargets& targets, double inputDbSpl);

}  // namespace varnholt::fitting
