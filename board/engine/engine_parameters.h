// SPDX-License-Identifier: GPL-3.0-or-later
// The compressor settings decoded from the parameter block, with the words
// themselves kept for the read-back replies.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/dsp_protocol.h"

namespace varnholt::board {

struct EarParameters {
  std::array<double, BandCount> high{};
  std::array<double, BandCount> low{};
  std::array<double, BandCount> knee{};
};

struct EngineParameters {
  ParamBlock words{};
  std::array<EarParameters, 2> ears{};  // indexed by EarIndex
  std::int32_t attackBlocks = 0;
  std::int32_t releaseBlocks = 0;

  static EngineParameters FromWords(const ParamBlock& words);
  // What an unprogrammed board holds: all gains 1.0, all knees UnprogrammedKnee,
  // attack and release 0 (immediate).
  static EngineParameters Unprogrammed();
};

// 1e12, 240 dB in magnitude units: 140 dB SPL with the usual calibration.
inline constexpr float UnprogrammedKnee = 1.0e12f;

}  // namespace varnholt::board
