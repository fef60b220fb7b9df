// SPDX-License-Identifier: GPL-3.0-or-later
// Matching a fitting to its rule's targets as measured with speech.
//
// The plain fit places the knee for steady sounds at the rule's reference
// levels; speech-shaped noise at 55, 65 and 75 dB SPL gives each band a
// different, fluctuating input level, and the measurement couples
// neighbouring bands, so the plain fit misses its targets. Matching measures
// the gains exactly as a speech check does and moves the four level rows of
// every band and ear until the measured gains come as close to the targets as
// the board's gain rule allows:
//
// For each band the three targets are taken at the band's measured input
// levels x55 < x65 < x75 (which do not depend on the rows). The board's rule
// (low gain below the knee, output held at the knee, then the high gain) meets
// three aimed gains a55, a65, a75 with L-Gain = a55, TK Output = x65 + a65 and
// H-Gain = a75: soft speech below the knee, medium speech on it, loud speech
// past it. Each round measures, then moves every aim by its measured error and
// writes the rows again, all through the tables' own level rules, within the
// fitting's limits: Max Output as prescribed, never raised; H-Gain no more
// than L-Gain (no expansion) nor the plain fit's H-Gain, the rule's gain for
// loud sounds (loud speech that needs more gets it on the knee); an unaided
// ear keeps its unity rows. The best fitting
// of every ear is kept: one no worse than the fitting it started from at any level (by more
// than UnnoticedDifferenceDb), with the smallest sum of squared differences
// over the three levels.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "config/hac_file.h"
#include "fitting/prescription_fit.h"
#include "fitting/speech_check.h"
#include "fitting/target_reach.h"

namespace varnholt::fitting {

// Matching is judged over bands 1 to this (750 to 4500 Hz), where speech has its weight.
inline constexpr int JudgedBandCount = 6;
// A level whose RMS difference grows by no more than this counts as no worse:
// where the gain ceiling holds a level at the plain fit's figure, the coupling
// of the bands moves it by thousandths of a decibel, which must not keep the
// other levels from being matched. Far below what verify prints.
inline constexpr double UnnoticedDifferenceDb = 0.005;
// Rounds of measuring and correcting after the plain fit's measurement.
inline constexpr int MatchRounds = 12;

// Per speech level of SpeechLevelsDbSpl, in dB.
using LevelDifferences = std::array<double, SpeechLevelsDbSpl.size()>;
// Per ear (0 left, 1 right).
using EarLevelDifferences = std::array<LevelDifferences, 2>;

// The root mean square over bands 1..JudgedBandCount of one ear of measured
// gain minus the target gain at the measured band input level.
double RmsDifferenceDb(const EarBandLevels& measured, const EarFit& targets, Ear ear);

struct MatchFigures {
  EarLevelDifferences before;  // the fitting it started from: the plain fit, or the one in use
  EarLevelDifferences after;   // the fitting returned
};

struct MatchResult {
  // The best fitting found; the plain fit when nothing better was found.
  Configuration configuration;
  // Nothing only when cancelled before the fittings it starts from were measured.
  std::optional<MatchFigures> figures;
  // The targets beyond the board at the measured band input levels; with the figures.
  TargetReach reach{};
  bool cancelled = false;
};

// Fraction of the work done, 0 to 1; called from the matching's thread.
using MatchProgress = std::function<void(double)>;

// Starts from ConfigurationOf(prescription, attackBlocks, releaseBlocks) and
// matches both ears. `stop` is looked at before every measurement; once
// stopped, the best fitting so far is returned. The same inputs give the
// same configuration.
//
// `current`, the fitting in use (loaded or tuned since), when it has the same
// attack, release and knee calibration texts as that plain fit but other rows:
// the match then starts from it, measures it first, reports it as `before`,
// and returns no ear worse than it at any level (nor worse overall); the plain
// fit is one more candidate.
MatchResult MatchToTargets(const Prescription& prescription, std::int32_t attackBlocks,
                           std::int32_t releaseBlocks, const MatchProgress& progress, std::stop_token stop,
                           const std::optional<Configuration>& current = std::nullopt);

}  // namespace varnholt::fitting
