// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/band_curves.h"

#include <bit>
#include <cmath>
#include <limits>

#include "board/engine/level_scale.h"
#include "board/engine/static_band_gain.h"
#include "protocol/dsp_protocol.h"
#include "tables/read_int_text.h"

namespace varnholt::cli {

namespace {

double FactorAt(const ParamBlock& block, int wordIndex) {
  return static_cast<double>(std::bit_cast<float>(block[wordIndex]));
}

std::optional<int> CellNumber(const EarTable& table, int band, int row) {
  const IntReading reading = ReadIntText(table.Cell(band, row));
  if (!reading.valid) return std::nullopt;
  return reading.value;
}

}  // namespace

BandFactors FactorsOf(const ParamBlock& block, Ear ear, int band) {
  const int index = band - 1;
  return {FactorAt(block, GainWord(ear, GainRow::Low, index)), FactorAt(block, GainWord(ear, GainRow::High, index)),
          FactorAt(block, KneeWord(ear, index))};
}

double GainDb(double inputDbSpl, const BandFactors& factors) {
  const double level = std::pow(10.0, (inputDbSpl + board::LevelOffsetDb) / 20.0);
  const double gain = board::StaticBandGain(level, factors.lowGain, factors.highGain, factors.knee);
  if (gain <= 0.0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(gain);
}

double OutputLevelDbSpl(double inputDbSpl, const BandFactors& factors) {
  return inputDbSpl + GainDb(inputDbSpl, factors);
}

std::optional<LevelPoint> KneePoint(const EarTable& table, int band) {
  const auto knee = CellNumber(table, band, KneeRow);
  const auto lowGain = CellNumber(table, band, LowGainRow);
  if (!knee || !lowGain) return std::nullopt;
  return LevelPoint{static_cast<double>(*knee) - *lowGain, static_cast<double>(*knee)};
}

std::optional<LevelPoint> MaximumPoint(const EarTable& table, int band) {
  const auto maximum = CellNumber(table, band, MaxOutputRow);
  const auto highGain = CellNumber(table, band, HighGainRow);
  if (!maximum || !highGain) return std::nullopt;
  return LevelPoint{static_cast<double>(*maximum) - *highGain, static_cast<double>(*maximum)};
}

}  // namespace varnholt::cli
