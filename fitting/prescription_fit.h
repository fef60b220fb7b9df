// SPDX-License-Identifier: GPL-3.0-or-later
// From an audiogram and a rule to the four level rows of every band of both
// ears, and from those to a configuration the window and the board take.
//
// Rows of a band, from its targets and its prescribed Max Output (rounded
// half away from zero, clamped to the ranges of level editing): Max Output =
// the prescribed one (prescription_limits.h), L-Gain = G40, H-Gain = G95 (no
// more than L-Gain, and no more than lets 95 dB SPL out at Max Output),
// TK Output = 65 + G65 (1 to Max Output - 1). With the knee calibration at the
// board's level offset, TK Output reads in dB SPL, so the board's gain rule
// gives G40 to soft sounds, G65 at 65 and G95 at 95 dB SPL wherever the rows
// can hold the targets.
//
// An ear without air thresholds is left unaided: no targets, both gains 0 dB
// (sound passes unchanged), TK Output and Max Output at the top.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/hac_file.h"
#include "fitting/audiogram.h"
#include "fitting/prescription_rules.h"
#include "tables/start_values.h"

namespace varnholt::fitting {

struct BandRows {
  int maxOutput = 0;
  int highGain = 0;
  int knee = 0;
  int lowGain = 0;
};

BandRows RowsFor(const GainTargets& targets, double maxOutputDbSpl);
// The rows of a band of an unaided ear.
BandRows UnaidedRows();

// The gain in dB that the board's rule gives a steady band input of
// `inputDbSpl` with these rows, at the fitted knee calibration.
double BoardGainDb(const BandRows& rows, double inputDbSpl);

struct BandFit {
  int band = 0;  // 1..BandCount
  double frequencyHz = 0.0;
  GainTargets targets;
  BandRows rows;
  double maxOutputDbSpl = 0.0;  // as prescribed, before rounding
};

using EarFit = std::array<BandFit, BandCount>;

struct Prescription {
  Rule rule = Rule::Fig6;
  EarFit left;
  EarFit right;
  std::array<bool, 2> aided{true, true};  // by EarIndex

  const EarFit& Of(Ear ear) const { return ear == Ear::Left ? left : right; }
  bool Aided(Ear ear) const { return aided[EarIndex(ear)]; }
};

// The targets and rows of each band of one ear at the band's frequency.
EarFit PrescribeEar(Rule rule, const Audiogram& audiogram, Ear ear);
Prescription Prescribe(Rule rule, const Audiogram& audiogram);

// "the right ear has no thresholds and is left unaided (0 dB gain: sound
// passes unchanged)"; nothing when both ears are fitted.
std::optional<std::string> UnaidedEarNote(const Prescription& prescription);

// One line per band and ear whose rows cannot give a target within 0.5 dB,
// naming the targets the board cannot reach; none when all are reachable.
std::vector<std::string> UnreachableTargetWarnings(const Prescription& prescription);

// Both tables' rows (ratio rows by the tables' rule), attack and release as
// given, knee calibration StartKneeCalibration (the window's start value).
Configuration ConfigurationOf(const Prescription& prescription, std::int32_t attackBlocks,
                              std::int32_t releaseBlocks);

}  // namespace varnholt::fitting
