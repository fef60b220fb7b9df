// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/band_curves.h"

#include <algorithm>
#include <bit>

#include "board/engine/level_scale.h"
#include "board/engine/static_band_gain.h"
#include "protocol/dsp_protocol.h"
#include "tables/read_int_text.h"

namespace varnholt::fitting {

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

BandFactors FactorsOf(const ParamBlock& block, const board::OutputLimits& limits, Ear ear, int band) {
  BandFactors factors = FactorsOf(block, ear, band);
  factors.limitDbSpl = limits.bandDbSpl[EarIndex(ear)][band - 1];
  return factors;
}

double GainDb(double inputDbSpl, const BandFactors& factors) {
  const double gain = board::StaticBandGainDb(inputDbSpl, factors.lowGain, factors.highGain, factors.knee);
  return std::min(gain, factors.limitDbSpl - inputDbSpl);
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

}  // namespace varnholt::fitting
