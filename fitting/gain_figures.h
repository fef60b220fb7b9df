// SPDX-License-Identifier: GPL-3.0-or-later
// What a picture of a fitting against its targets shows, per ear and speech
// level: the gain measured in every band (as verify measures it), the rule's
// target at the band's measured input level, and the RMS difference over the
// bands matching judges.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "config/hac_layout.h"
#include "fitting/prescription_fit.h"
#include "fitting/speech_check.h"
#include "fitting/target_reach.h"

namespace varnholt::fitting {

struct BandGainFigure {
  double frequencyHz = 0.0;
  double measuredGainDb = 0.0;  // -infinity for a silent band
  std::optional<double> targetGainDb;
  Reach targetReach = Reach::Within;
  // The gain that carries the band's measured input to its prescribed Max Output.
  std::optional<double> maxOutputGainDb;
};

struct LevelGainFigure {
  double speechDbSpl = 0.0;
  std::array<BandGainFigure, BandCount> bands{};
  std::optional<double> rmsDifferenceDb;  // with targets only
};

struct GainFigures {
  std::array<std::vector<LevelGainFigure>, 2> ears;  // 0 left, 1 right; one per level measured

  const std::vector<LevelGainFigure>& Of(Ear ear) const { return ears[EarIndex(ear)]; }
};

// The measured levels paired with the targets at the measured band input
// levels and the gains the prescribed Max Output allows (none without a
// prescription, nor for an unaided ear).
GainFigures GainFiguresOf(const std::vector<SpeechLevelResult>& measured, const std::optional<Prescription>& targets);

// Measures a configuration with speech at SpeechLevelsDbSpl and pairs the
// result as above. Takes about a second of CPU.
GainFigures MeasureGainFigures(const Configuration& configuration, const std::optional<Prescription>& targets);

}  // namespace varnholt::fitting
