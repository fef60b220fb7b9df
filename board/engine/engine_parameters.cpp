// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/engine_parameters.h"

#include <bit>

namespace varnholt::board {

namespace {

// The word holds the float's bits, not a number to convert: 0x3f800000 gives 1.0. Widening to
// double is exact.
double Factor(std::uint32_t word) { return std::bit_cast<float>(word); }

}  // namespace

EngineParameters EngineParameters::FromWords(const ParamBlock& words) {
  EngineParameters p;
  p.words = words;
  for (const Ear ear : BothEars) {
    EarParameters& parameters = p.ears[EarIndex(ear)];
    for (int band = 0; band < BandCount; ++band) {
      parameters.high[band] = Factor(words[GainWord(ear, GainRow::High, band)]);
      parameters.low[band] = Factor(words[GainWord(ear, GainRow::Low, band)]);
      parameters.knee[band] = Factor(words[KneeWord(ear, band)]);
    }
  }
  // Unlike the gains and knees, the two times are whole numbers of blocks, converted by value; a
  // word of 0xffffffff becomes -1.
  p.attackBlocks = static_cast<std::int32_t>(words[AttackWord]);
  p.releaseBlocks = static_cast<std::int32_t>(words[ReleaseWord]);
  return p;
}

EngineParameters EngineParameters::Unprogrammed() {
  // Zeroed words already give attack and release of 0, so the loop sets just gains and knees.
  ParamBlock words{};
  for (const Ear ear : BothEars) {
    for (int band = 0; band < BandCount; ++band) {
      for (const GainRow row : BothGainRows) words[GainWord(ear, row, band)] = std::bit_cast<std::uint32_t>(1.0f);
      words[KneeWord(ear, band)] = std::bit_cast<std::uint32_t>(UnprogrammedKnee);
    }
  }
  // Decoding the words just built keeps the read-back words and the decoded values in agreement.
  return FromWords(words);
}

}  // namespace varnholt::board
