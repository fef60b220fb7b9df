// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/param_block.h"

#include <bit>
#include <cmath>

#include "errors/operation_error.h"
#include "tables/read_int_text.h"

namespace varnholt {
namespace {

// Below this a gain factor is sent as 0.0.
constexpr double GainFloor = 0.1;
// The smallest magnitude that rounds to infinity in single precision:
// the largest single plus half of its last place.
const long double SingleOverflow = std::ldexp(2.0L - std::ldexp(1.0L, -24), 127);

std::uint32_t GainFactorBits(std::int32_t gainDb) {
  const float factor = LevelFactor(gainDb);
  return static_cast<double>(factor) < GainFloor ? 0u : std::bit_cast<std::uint32_t>(factor);
}

// Bands are table columns 1..16 and protocol bands 0..15.
int TableColumn(int band) { return band + 1; }

}  // namespace

float LevelFactor(std::int64_t levelDb) {
  const double exponent = static_cast<double>(levelDb) / 20.0;
  const long double factor = std::pow(10.0L, static_cast<long double>(exponent));
  if (!(factor < SingleOverflow)) throw OperationError("Floating point overflow");
  return static_cast<float>(factor);
}

ParamBlock BuildParamBlock(const EarTable& left, const EarTable& right, std::string_view attackText,
                           std::string_view releaseText, std::int32_t kneeCalibration) {
  ParamBlock block{};
  // In the order of the words, so that the first overflow stops at the first word.
  for (const Ear ear : BothEars) {
    const EarTable& table = ear == Ear::Left ? left : right;
    for (const GainRow row : BothGainRows) {
      const Row tableRow = row == GainRow::High ? HighGainRow : LowGainRow;
      for (int band = 0; band < BandCount; ++band) {
        block[GainWord(ear, row, band)] = GainFactorBits(ReadCellInt(table, TableColumn(band), tableRow));
      }
    }
  }
  for (const Ear ear : BothEars) {
    const EarTable& table = ear == Ear::Left ? left : right;
    for (int band = 0; band < BandCount; ++band) {
      const std::int64_t kneeLevel = std::int64_t{ReadCellInt(table, TableColumn(band), KneeRow)} + kneeCalibration;
      block[KneeWord(ear, band)] = std::bit_cast<std::uint32_t>(LevelFactor(kneeLevel));
    }
  }
  block[AttackWord] = static_cast<std::uint32_t>(ReadIntText(attackText).value);
  block[ReleaseWord] = static_cast<std::uint32_t>(ReadIntText(releaseText).value);
  return block;
}

}  // namespace varnholt
