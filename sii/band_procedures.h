// SPDX-License-Identifier: GPL-3.0-or-later
// The band procedures of the Speech Intelligibility Index (ANSI S3.5-1997):
// one-third octave (Table 3, 18 bands 160 Hz to 8 kHz), octave (Table 4, 6
// bands 250 Hz to 8 kHz) and critical band (Table 1, 21 bands 150 Hz to
// 8.5 kHz). Per band: centre frequency and limits, the reference internal
// noise spectrum level, the standard speech spectrum levels of the four vocal
// efforts and the band importance of average speech. Levels are spectrum
// levels (dB per hertz) in the free field at the listener's position.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace varnholt::sii {

enum class Method { ThirdOctave, Octave, CriticalBand };

enum class VocalEffort { Normal, Raised, Loud, Shout };
inline constexpr std::array<VocalEffort, 4> VocalEfforts = {VocalEffort::Normal, VocalEffort::Raised,
                                                           VocalEffort::Loud, VocalEffort::Shout};
// The overall levels of the standard speech spectra in dB SPL, in the order of VocalEfforts.
inline constexpr std::array<double, 4> OverallSpeechLevelsDbSpl = {62.35, 68.34, 74.85, 82.30};

struct BandProcedure {
  Method method;
  std::string_view name;  // "third-octave", "octave", "critical-band"
  std::span<const double> centreHz;
  std::span<const double> lowerHz;
  std::span<const double> upperHz;
  std::span<const double> internalNoiseDb;          // reference internal noise spectrum level X
  std::array<std::span<const double>, 4> speechDb;  // standard speech spectrum level U, by VocalEffort
  std::span<const double> averageImportance;        // band importance of average speech

  std::size_t BandCount() const { return centreHz.size(); }
  std::span<const double> StandardSpeech(VocalEffort effort) const {
    return speechDb[static_cast<std::size_t>(effort)];
  }
};

const BandProcedure& ProcedureOf(Method method);
// By the name above; nothing for any other.
std::optional<Method> MethodNamed(std::string_view name);
// "normal", "raised", "loud" or "shout".
std::optional<VocalEffort> VocalEffortNamed(std::string_view name);
std::string_view VocalEffortName(VocalEffort effort);

// The free-field-to-eardrum transfer function of the one-third octave bands
// (Table 3): the eardrum level of a frontal free-field sound less its level
// at the listener's position, in dB.
std::span<const double> ThirdOctaveFreeFieldToEardrumDb();

}  // namespace varnholt::sii
