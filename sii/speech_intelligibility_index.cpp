// SPDX-License-Identifier: GPL-3.0-or-later
#include "sii/speech_intelligibility_index.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace varnholt::sii {

namespace {

constexpr double SelfSpeechMaskingDb = 24.0;  // V = E' - 24 (eq. 4)
// The one-third octave band's width relative to its centre, in dB:
// 10 log10(0.2316) (eq. 7).
constexpr double ThirdOctaveWidthDb = -6.353;
// A one-third octave band's upper limit as a fraction of the next centre
// frequencies: log(0.89 F_i / F_k) (eq. 9).
constexpr double ThirdOctaveSpreadFactor = 0.89;

double Power(double db) { return std::pow(10.0, 0.1 * db); }

void RequireCount(std::span<const double> values, std::size_t count, const char* what, bool optional = true) {
  if ((!optional || !values.empty()) && values.size() != count) {
    throw std::invalid_argument(std::string(what) + ": " + std::to_string(values.size()) + " values for " +
                                std::to_string(count) + " bands");
  }
}

// The slope of the spread of masking of band k, and the ratio of a higher
// band's centre to the frequency its spread is counted from (Section 4.3).
struct Spread {
  double slope;
  double from;
};

Spread SpreadOf(const BandProcedure& procedure, std::size_t k, double b) {
  if (procedure.method == Method::CriticalBand) {
    // eq. 6 and 8: from the band's upper limit, over its width in hertz.
    return {-80.0 + 0.6 * (b + 10.0 * std::log10(procedure.upperHz[k] - procedure.lowerHz[k])),
            procedure.upperHz[k]};
  }
  // eq. 7 and 9.
  return {-80.0 + 0.6 * (b + 10.0 * std::log10(procedure.centreHz[k]) + ThirdOctaveWidthDb),
          procedure.centreHz[k] / ThirdOctaveSpreadFactor};
}

// Z: the equivalent masking spectrum level of every band.
std::vector<double> MaskingSpectrum(const BandProcedure& procedure, std::span<const double> noise,
                                    std::span<const double> b) {
  std::vector<double> z(b.begin(), b.end());  // the lowest band, and every octave band: Z = B
  if (procedure.method == Method::Octave) return z;
  std::vector<Spread> spreads;
  for (std::size_t k = 0; k < b.size(); ++k) spreads.push_back(SpreadOf(procedure, k, b[k]));
  for (std::size_t i = 1; i < b.size(); ++i) {
    double sum = Power(noise[i]);
    for (std::size_t k = 0; k < i; ++k) {
      sum += Power(b[k] + 3.32 * spreads[k].slope * std::log10(procedure.centreHz[i] / spreads[k].from));
    }
    z[i] = 10.0 * std::log10(sum);
  }
  return z;
}

}  // namespace

IndexResult SpeechIntelligibilityIndex(const ListeningCondition& condition) {
  const BandProcedure& procedure = ProcedureOf(condition.method);
  const std::size_t count = procedure.BandCount();
  RequireCount(condition.speechDb, count, "speech", false);
  RequireCount(condition.noiseDb, count, "noise");
  RequireCount(condition.thresholdDbHl, count, "threshold");
  RequireCount(condition.importance, count, "importance");

  const std::vector<double> noise =
      condition.noiseDb.empty() ? std::vector<double>(count, NoNoiseSpectrumLevelDb) : condition.noiseDb;
  const std::span<const double> importance =
      condition.importance.empty() ? procedure.averageImportance : std::span<const double>(condition.importance);
  const std::span<const double> speech = condition.speechDb;

  std::vector<double> b(count);
  for (std::size_t i = 0; i < count; ++i) b[i] = std::max(noise[i], speech[i] - SelfSpeechMaskingDb);  // eq. 5
  const std::vector<double> z = MaskingSpectrum(procedure, noise, b);

  const std::span<const double> normalSpeech = procedure.StandardSpeech(VocalEffort::Normal);
  IndexResult result;
  for (std::size_t i = 0; i < count; ++i) {
    const double threshold = condition.thresholdDbHl.empty() ? 0.0 : condition.thresholdDbHl[i];
    const double internalNoise = procedure.internalNoiseDb[i] + threshold;                  // eq. 10
    const double disturbance = std::max(z[i], internalNoise);                               // Section 4.5
    const double distortion = std::min(1.0, 1.0 - (speech[i] - normalSpeech[i] - 10.0) / 160.0);  // eq. 11
    const double k = std::clamp((speech[i] - disturbance + 15.0) / 30.0, 0.0, 1.0);             // eq. 12
    const double audibility = distortion * k;                                                  // eq. 13
    result.bands.push_back({procedure.centreHz[i], importance[i], speech[i], disturbance, distortion, audibility});
    result.sii += importance[i] * audibility;  // eq. 14
  }
  return result;
}

}  // namespace varnholt::sii
