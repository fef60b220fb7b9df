// SPDX-License-Identifier: GPL-3.0-or-later
// How much of the speech a fitting was checked with is audible: the Speech
// Intelligibility Index (ANSI S3.5-1997, one-third octave procedure, average
// speech, no noise) of the measured band levels against an ear's thresholds.
//
// The board measures 16 bands 750 Hz wide (band b, from 1, takes the bins
// 4b-3 .. 4b of 187.5 Hz, so it runs from 750 b - 656.25 to 750 b + 93.75 Hz);
// the index wants one-third octave bands. The rule: a board band's power is
// spread evenly over its width, and a one-third octave band takes the power of
// the parts of the board bands it overlaps, divided by its own width, as its
// spectrum level. The input levels are the speech where the listener is, in
// the free field, as the index takes them: unaided. The output levels are
// levels at the eardrum; the free-field-to-eardrum transfer of the standard's
// Table 3 is taken off them, which gives the free-field speech that would
// reach the open ear's eardrum at that level: aided. Thresholds stay in dB HL,
// read at the bands' centres over log frequency.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "fitting/audiogram.h"
#include "fitting/speech_check.h"

namespace varnholt::fitting {

// A board band's limits in hertz (band from 0): half a bin below its first
// bin to half a bin above its last.
struct FrequencyBand {
  double lowHz = 0.0;
  double highHz = 0.0;
};
FrequencyBand BoardBandLimits(int band);

struct SpeechAudibility {
  double unaided = 0.0;  // the speech with no fitting
  double aided = 0.0;    // the speech through the fitting
};

// One-third octave spectrum levels (dB per hertz, 160 Hz to 8 kHz) from the
// board's band levels in dB SPL (-infinity for a silent band).
std::vector<double> ThirdOctaveSpectrumLevels(std::span<const double, BandCount> bandLevelsDbSpl);

// The ear's thresholds at the one-third octave centres; 0 dB HL for an ear
// without thresholds.
std::vector<double> ThirdOctaveThresholds(const EarThresholds& ear);

SpeechAudibility AudibilityOf(const std::array<BandLevels, BandCount>& bands,
                              std::span<const double> thirdOctaveThresholdsDbHl);

}  // namespace varnholt::fitting
