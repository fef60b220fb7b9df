// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter block the board benchmarks program: every band of both ears
// at -6 dB above its knee and +12 dB below it, knees near 60 dB SPL, attack
// 1 and release 5 blocks.
#pragma once

#include <bit>
#include <cstdint>

#include "protocol/dsp_protocol.h"

namespace varnholt::board {

inline ParamBlock CompressiveSetting() {
  ParamBlock words{};
  for (const Ear ear : BothEars) {
    for (int band = 0; band < BandCount; ++band) {
      words[GainWord(ear, GainRow::High, band)] = std::bit_cast<std::uint32_t>(0.5f);
      words[GainWord(ear, GainRow::Low, band)] = std::bit_cast<std::uint32_t>(4.0f);
      words[KneeWord(ear, band)] = std::bit_cast<std::uint32_t>(1.0e8f);
    }
  }
  words[AttackWord] = 1;
  words[ReleaseWord] = 5;
  return words;
}

}  // namespace varnholt::board
