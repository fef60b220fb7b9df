// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/speech_map.h"

#include <cmath>
#include <span>

#include "fitting/level_conversions.h"
#include "sii/band_procedures.h"
#include "tables/read_int_text.h"

namespace varnholt::fitting {

namespace {

std::vector<SpeechMapPoint> AtTheEardrum(const EarThresholds& points) {
  std::vector<SpeechMapPoint> converted;
  for (const ThresholdPoint& point : points) {
    converted.push_back(
        {point.frequencyHz, HlToEardrumDbSpl(point.frequencyHz, point.thresholdDbHl), point.noResponse});
  }
  return converted;
}

std::vector<BandMaxOutput> MaxOutputRows(const EarTable& table) {
  std::vector<BandMaxOutput> rows;
  for (int band = 1; band <= BandCount; ++band) {
    const IntReading row = ReadIntText(table.Cell(band, MaxOutputRow));
    if (row.valid) rows.push_back({BoardBandLimits(band - 1), static_cast<double>(row.value)});
  }
  return rows;
}

// One-third octave band levels of board band levels, each raised by `transferDb` where given.
std::vector<SpeechBand> SpeechBands(std::span<const double, BandCount> boardBandsDbSpl,
                                    std::span<const double> transferDb = {}) {
  const sii::BandProcedure& thirds = sii::ProcedureOf(sii::Method::ThirdOctave);
  const std::vector<double> spectrum = ThirdOctaveSpectrumLevels(boardBandsDbSpl);
  std::vector<SpeechBand> bands;
  for (std::size_t i = 0; i < spectrum.size(); ++i) {
    const double width = 10.0 * std::log10(thirds.upperHz[i] - thirds.lowerHz[i]);
    bands.push_back({thirds.centreHz[i], spectrum[i] + width + (transferDb.empty() ? 0.0 : transferDb[i])});
  }
  return bands;
}

SpeechMapLevel LevelOf(const SpeechLevelResult& result, Ear ear, const std::vector<double>& thresholdsDbHl) {
  const auto& bands = result.bands[EarIndex(ear)];
  std::array<double, BandCount> input{}, output{};
  for (int band = 0; band < BandCount; ++band) {
    input[band] = bands[band].inputDbSpl;
    output[band] = bands[band].outputDbSpl;
  }
  return {result.speechDbSpl, SpeechBands(input, sii::ThirdOctaveFreeFieldToEardrumDb()), SpeechBands(output),
          AudibilityOf(bands, thresholdsDbHl)};
}

}  // namespace

SpeechMaps SpeechMapsOf(const Audiogram& audiogram, const Configuration& configuration,
                        const std::vector<SpeechLevelResult>& measured) {
  EarTable left, right;
  ApplyCells(configuration, left, right);
  SpeechMaps maps;
  for (const Ear ear : BothEars) {
    EarSpeechMap& map = maps.ears[EarIndex(ear)];
    map.thresholds = AtTheEardrum(audiogram.Of(ear, HearingMeasure::Air));
    map.ucl = AtTheEardrum(audiogram.Of(ear, HearingMeasure::Ucl));
    map.maxOutput = MaxOutputRows(ear == Ear::Left ? left : right);
    const std::vector<double> thresholds = ThirdOctaveThresholds(audiogram.Of(ear));
    for (const SpeechLevelResult& result : measured) map.levels.push_back(LevelOf(result, ear, thresholds));
  }
  return maps;
}

}  // namespace varnholt::fitting
