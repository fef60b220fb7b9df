// SPDX-License-Identifier: GPL-3.0-or-later
// The board's output limits: per ear and band the most that band may put out
// (its MPO, in dB SPL on the board's level scale, level_scale.h), and per ear
// a broadband ceiling that no output sample exceeds. They are a setting of the
// board beside its program and its sound, never part of the parameter block.
#pragma once

#include <array>
#include <limits>

#include "protocol/dsp_protocol.h"

namespace varnholt::board {

// A band with this limit is not limited.
inline constexpr double NoBandLimit = std::numeric_limits<double>::infinity();

// The ceiling of a fresh board, and the most any fitting of ours may ask for.
inline constexpr double DefaultCeilingDbSpl = 132.0;

struct OutputLimits {
  // Indexed by EarIndex, then band.
  std::array<std::array<double, BandCount>, 2> bandDbSpl{NoBandLimits(), NoBandLimits()};
  std::array<double, 2> ceilingDbSpl{DefaultCeilingDbSpl, DefaultCeilingDbSpl};

  static constexpr std::array<double, BandCount> NoBandLimits() {
    std::array<double, BandCount> none{};
    none.fill(NoBandLimit);
    return none;
  }
};

}  // namespace varnholt::board
