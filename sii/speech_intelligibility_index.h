// SPDX-License-Identifier: GPL-3.0-or-later
// The Speech Intelligibility Index of ANSI S3.5-1997, Section 4, for one
// listening condition: per band the self-speech masking spectrum, the spread
// of masking (one-third octave and critical band procedures), the equivalent
// internal noise (reference internal noise plus the threshold), the
// disturbance, the level distortion factor and the band audibility; the
// index is the importance-weighted sum of the band audibilities.
#pragma once

#include <span>
#include <vector>

#include "sii/band_procedures.h"

namespace varnholt::sii {

// The equivalent noise spectrum level used when there is no noise: low
// enough never to count (the note of Section 4.2).
inline constexpr double NoNoiseSpectrumLevelDb = -50.0;

// One value per band of the procedure in each field; empty noise means none
// (NoNoiseSpectrumLevelDb), empty thresholds 0 dB HL, empty importance that
// of average speech.
struct ListeningCondition {
  Method method = Method::ThirdOctave;
  std::vector<double> speechDb;        // equivalent speech spectrum level E', dB per hertz
  std::vector<double> noiseDb;         // equivalent noise spectrum level N', dB per hertz
  std::vector<double> thresholdDbHl;   // equivalent hearing threshold level T'
  std::vector<double> importance;      // band importance I, adding up to 1
};

struct BandAudibility {
  double frequencyHz = 0.0;
  double importance = 0.0;
  double speechDb = 0.0;       // E'
  double disturbanceDb = 0.0;  // D: the larger of the masking and the internal noise
  double levelDistortion = 0.0;  // L
  double audibility = 0.0;     // A = L K
};

struct IndexResult {
  double sii = 0.0;
  std::vector<BandAudibility> bands;
};

// Throws std::invalid_argument when a non-empty field has the wrong count.
IndexResult SpeechIntelligibilityIndex(const ListeningCondition& condition);

}  // namespace varnholt::sii
