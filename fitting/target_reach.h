// SPDX-License-Identifier: GPL-3.0-or-later
// Targets that lie beyond the board: a gain above the gain rows' ceiling
// (HighestGainDb), or one that would carry the band's output at its measured
// input level above the band's prescribed Max Output. Matching comes as close
// as it can to such a target and no closer; what it could not reach is said
// instead of calling the fitting matched.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "fitting/prescription_fit.h"
#include "fitting/speech_check.h"

namespace varnholt::fitting {

enum class Reach { Within, AboveGainCeiling, AboveMaxOutput };

// Within half a decibel (the rows' rounding) counts as within.
Reach ReachOf(double targetGainDb, double inputDbSpl, int maxOutputRow);

struct EarReach {
  int aboveGainCeiling = 0;
  int aboveMaxOutput = 0;
};
using TargetReach = std::array<EarReach, 2>;  // by EarIndex

// Counts the targets of every band and measured level of the aided ears.
TargetReach CountReach(const Prescription& prescription, std::span<const EarBandLevels> measured);

// "left ear: 3 targets above the 40 dB gain ceiling; right ear: 2 targets
// above the Max Output limits", or empty when every target is within reach.
std::string ReachText(const TargetReach& reach);

// What a match came to: "Matched to the FIG6 targets", or, where targets lie
// beyond the board, "Not all FIG6 targets are within the board: " and ReachText.
std::string MatchOutcomeText(std::string_view ruleName, const TargetReach& reach);

}  // namespace varnholt::fitting
