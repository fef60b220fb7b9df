// SPDX-License-Identifier: GPL-3.0-or-later
// The board's output limits: per ear and band the most that band may put out
// (its MPO, in dB SPL on the board's level scale, level_scale.h), and per ear
// a broadband ceiling that no output sample exceeds. They are a setting of the
// board beside its program and its sound, never part of the parameter block.
//
// A band limit holds the band's level (band_level.h, read so that a tone
// between two bands counts in both) at most at its limit: the engine lowers
// the band's gain at once when the level after the compressor's gain would
// pass it, and lets it back with the compressor's release time. The ceiling
// is the peak of a sine of that many dB SPL (SineAmplitude): a sample that
// would pass it is scaled down to it, at once, and the scale recovers with
// the same release (at least a block), so the delay stays as it is.
#pragma once

#include <array>
#include <limits>

#include "protocol/dsp_protocol.h"

namespace varnholt::board {

// A band with this limit is not limited; an ear with this ceiling has none
// (offline only: the board always has a ceiling).
inline constexpr double NoBandLimit = std::numeric_limits<double>::infinity();
inline constexpr double NoCeiling = std::numeric_limits<double>::infinity();

// The ceiling of a fresh board, and the most any fitting of ours may ask for.
inline constexpr double DefaultCeilingDbSpl = 132.0;
// The least a band limit or a ceiling may be: far below any output a fitting
// is for, so a limit below it is a mistake, not a choice.
inline constexpr double LowestLimitDbSpl = 20.0;

// Whether `dbSpl` is a limit the board takes: LowestLimitDbSpl to
// DefaultCeilingDbSpl (NaN is not).
constexpr bool LimitInRange(double dbSpl) { return dbSpl >= LowestLimitDbSpl && dbSpl <= DefaultCeilingDbSpl; }

struct OutputLimits {
  // Indexed by EarIndex, then band.
  std::array<std::array<double, BandCount>, 2> bandDbSpl{NoBandLimits(), NoBandLimits()};
  std::array<double, 2> ceilingDbSpl{DefaultCeilingDbSpl, DefaultCeilingDbSpl};

  static constexpr std::array<double, BandCount> NoBandLimits() {
    std::array<double, BandCount> none{};
    none.fill(NoBandLimit);
    return none;
  }
  // Nothing limited, no ceiling: the engine as it was before it had limits.
  static constexpr OutputLimits None() {
    OutputLimits none;
    none.ceilingDbSpl = {NoCeiling, NoCeiling};
    return none;
  }
  // Whether the board takes them: every band limit in range or NoBandLimit,
  // both ceilings in range.
  constexpr bool Valid() const {
    for (const auto& ear : bandDbSpl) {
      for (const double limit : ear) {
        if (limit != NoBandLimit && !LimitInRange(limit)) return false;
      }
    }
    return LimitInRange(ceilingDbSpl[0]) && LimitInRange(ceilingDbSpl[1]);
  }
  bool operator==(const OutputLimits&) const = default;
};

}  // namespace varnholt::board
