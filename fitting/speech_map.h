// SPDX-License-Identifier: GPL-3.0-or-later
// What an ear's speech map (the SPLogram) shows, every level in dB SPL at the
// eardrum (the board's level scale) against frequency:
//  - the air thresholds and the UCLs of the audiogram, each converted from
//    dB HL by the one table of level_conversions.h;
//  - the Max Output row of every band of the fitting in use, across the band;
//  - for speech at each level measured, the long-term spectrum without and
//    with the fitting, with its range, and the SII of each
//    (speech_audibility.h, from the same measurement).
// Speech is drawn in one-third octave band levels (160 Hz to 8 kHz): the
// board's 750 Hz band levels spread to one-third octaves by the SII's rule,
// times the band's width. Unaided, the speech at the listener's position
// reaches the open ear's eardrum raised by the standard's free-field-to-
// eardrum transfer; aided, it is what the board puts out. Thresholds, UCLs
// and Max Output are levels of a pure tone (a tone in the middle of a board
// band of X dB SPL reads X there).
//
// The speech range is the articulation index's: the peaks that count lie
// SpeechRangeAboveDb above the long-term level, the softest parts that count
// SpeechRangeBelowDb below it (French and Steinberg, 1947).
#pragma once

#include <array>
#include <vector>

#include "config/hac_layout.h"
#include "fitting/audiogram.h"
#include "fitting/speech_audibility.h"
#include "fitting/speech_check.h"

namespace varnholt::fitting {

inline constexpr double SpeechRangeAboveDb = 12.0;
inline constexpr double SpeechRangeBelowDb = 18.0;

struct SpeechMapPoint {
  double frequencyHz = 0.0;
  double dbSpl = 0.0;
  bool noResponse = false;  // a threshold lies above dbSpl
};

// One one-third octave band of speech.
struct SpeechBand {
  double frequencyHz = 0.0;  // the band's centre
  double longTermDbSpl = 0.0;
  double RangeLowDbSpl() const { return longTermDbSpl - SpeechRangeBelowDb; }
  double RangeHighDbSpl() const { return longTermDbSpl + SpeechRangeAboveDb; }
};

struct SpeechMapLevel {
  double speechDbSpl = 0.0;  // the overall level at the listener's position
  std::vector<SpeechBand> unaided;
  std::vector<SpeechBand> aided;
  SpeechAudibility sii;
};

// A board band's Max Output row.
struct BandMaxOutput {
  FrequencyBand band;
  double dbSpl = 0.0;
};

struct EarSpeechMap {
  std::vector<SpeechMapPoint> thresholds;
  std::vector<SpeechMapPoint> ucl;
  std::vector<BandMaxOutput> maxOutput;  // the bands whose row reads as a number
  std::vector<SpeechMapLevel> levels;    // one per speech level measured; none before measuring
};

struct SpeechMaps {
  std::array<EarSpeechMap, 2> ears;  // 0 left, 1 right

  const EarSpeechMap& Of(Ear ear) const { return ears[EarIndex(ear)]; }
};

// `measured` is the measurement of `configuration` with speech (none yet: no
// speech curves). The SII of an ear without thresholds is taken against
// 0 dB HL, as verify takes it.
SpeechMaps SpeechMapsOf(const Audiogram& audiogram, const Configuration& configuration,
                        const std::vector<SpeechLevelResult>& measured);

}  // namespace varnholt::fitting
