// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/ratios.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tables/fixed_text.h"
#include "tables/read_int_text.h"

namespace varnholt {

namespace {

// Differences of 32-bit cells and a divisor of at least 1 keep the quotient
// under 2^33 in magnitude: the text is at most 14 characters, never cut.
std::string RatioText(std::int64_t numerator, std::int64_t denominator) {
  return FixedText(static_cast<double>(numerator) / static_cast<double>(denominator), 3, 2);
}

}  // namespace

// The differences are taken in 64 bits, so cells holding any 32-bit value
// give an exact numerator and divisor; only the division is in floating point.
void RecomputeRatios(EarTable& table, int column) {
  if (column < 1 || column > BandCount) {
    throw std::out_of_range("RecomputeRatios: no band column " + std::to_string(column));
  }
  const std::int64_t maxOutput = ReadCellInt(table, column, MaxOutputRow);
  const std::int64_t highGain = ReadCellInt(table, column, HighGainRow);
  const std::int64_t knee = ReadCellInt(table, column, KneeRow);
  const std::int64_t lowGain = ReadCellInt(table, column, LowGainRow);

  const bool highDefined = maxOutput >= 1 && knee >= 1 && highGain >= 1 && knee < maxOutput;
  table.SetCell(column, HighRatioRow,
                highDefined ? RatioText((maxOutput - highGain) - (knee - lowGain), maxOutput - knee)
                            : std::string("NA"));

  const bool lowDefined = knee >= 1 && lowGain >= 1;
  table.SetCell(column, LowRatioRow,
                lowDefined ? RatioText(knee - lowGain, lowGain) : std::string("NA"));
}

}  // namespace varnholt
