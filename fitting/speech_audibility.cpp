// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/speech_audibility.h"

#include <algorithm>
#include <cmath>

#include "fitting/log_frequency_interpolation.h"
#include "sii/speech_intelligibility_index.h"

namespace varnholt::fitting {

namespace {

constexpr double BinHz = static_cast<double>(SampleRate) / BlockSize;
constexpr double BoardBandHz = BinsPerBand * BinHz;

const sii::BandProcedure& ThirdOctaves() { return sii::ProcedureOf(sii::Method::ThirdOctave); }

double Power(double db) { return std::pow(10.0, db / 10.0); }

}  // namespace

FrequencyBand BoardBandLimits(int band) {
  const double low = (BinsPerBand * band + 0.5) * BinHz;
  return {low, low + BoardBandHz};
}

std::vector<double> ThirdOctaveSpectrumLevels(std::span<const double, BandCount> bandLevelsDbSpl) {
  const sii::BandProcedure& thirds = ThirdOctaves();
  std::vector<double> levels;
  for (std::size_t i = 0; i < thirds.BandCount(); ++i) {
    double power = 0.0;
    for (int band = 0; band < BandCount; ++band) {
      const FrequencyBand limits = BoardBandLimits(band);
      const double overlap = std::min(thirds.upperHz[i], limits.highHz) - std::max(thirds.lowerHz[i], limits.lowHz);
      if (overlap > 0.0) power += Power(bandLevelsDbSpl[band]) * overlap / BoardBandHz;
    }
    levels.push_back(10.0 * std::log10(power / (thirds.upperHz[i] - thirds.lowerHz[i])));
  }
  return levels;
}

std::vector<double> ThirdOctaveThresholds(const EarThresholds& ear) {
  std::vector<double> thresholds;
  for (double centre : ThirdOctaves().centreHz) {
    thresholds.push_back(ear.empty() ? 0.0 : InterpolateOverLogFrequency(ear, centre));
  }
  return thresholds;
}

SpeechAudibility AudibilityOf(const std::array<BandLevels, BandCount>& bands,
                              std::span<const double> thirdOctaveThresholdsDbHl) {
  std::array<double, BandCount> input{}, output{};
  for (int band = 0; band < BandCount; ++band) {
    input[band] = bands[band].inputDbSpl;
    output[band] = bands[band].outputDbSpl;
  }
  sii::ListeningCondition condition;
  condition.thresholdDbHl.assign(thirdOctaveThresholdsDbHl.begin(), thirdOctaveThresholdsDbHl.end());
  condition.speechDb = ThirdOctaveSpectrumLevels(input);
  const double unaided = sii::SpeechIntelligibilityIndex(condition).sii;
  // Eardrum levels to the free-field levels that give them.
  condition.speechDb = ThirdOctaveSpectrumLevels(output);
  const auto transfer = sii::ThirdOctaveFreeFieldToEardrumDb();
  for (std::size_t i = 0; i < condition.speechDb.size(); ++i) condition.speechDb[i] -= transfer[i];
  return {unaided, sii::SpeechIntelligibilityIndex(condition).sii};
}

}  // namespace varnholt::fitting
