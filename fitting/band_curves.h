// SPDX-License-Identifier: GPL-3.0-or-later
// The static behaviour of a programmed fitting, band by band, in dB SPL:
// what the board's gain rule makes of the factors in the parameter block,
// held at the band's output limit.
#pragma once

#include <optional>

#include "board/engine/output_limits.h"
#include "protocol/dsp_protocol.h"
#include "tables/ear_table.h"

namespace varnholt::fitting {

struct BandFactors {
  double lowGain = 1.0;
  double highGain = 1.0;
  double knee = 1.0;
  // The band's output limit in dB SPL (board::NoBandLimit: none).
  double limitDbSpl = board::NoBandLimit;
};

// The linear factors of one band (1..16) of one ear, as programmed, without
// a limit, and with the band's limit of `limits`.
BandFactors FactorsOf(const ParamBlock& block, Ear ear, int band);
BandFactors FactorsOf(const ParamBlock& block, const board::OutputLimits& limits, Ear ear, int band);

// Output level in dB SPL for a steady input of `inputDbSpl` in the band, at
// most the band's limit; -infinity when the band's gain is 0.
double OutputLevelDbSpl(double inputDbSpl, const BandFactors& factors);

// Gain in dB (output minus input) at that input level, by the board's rule
// (board::StaticBandGainDb) and the band's limit; -infinity for a gain of 0.
double GainDb(double inputDbSpl, const BandFactors& factors);

struct LevelPoint {
  double inputDbSpl = 0.0;
  double outputDbSpl = 0.0;
};

// The two points a band was fitted to, from the table's cells; none when a
// cell they need is empty or not a whole number. Knee: input TK - L-Gain,
// output TK. Maximum: input Max - H-Gain, output Max.
std::optional<LevelPoint> KneePoint(const EarTable& table, int band);
std::optional<LevelPoint> MaximumPoint(const EarTable& table, int band);

}  // namespace varnholt::fitting
