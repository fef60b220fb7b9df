// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a programmed fitting with sound: the board's engine (the code the
// board runs, attack and release included) is fed a steady stimulus in both
// ears, left to settle, and then the long-term level of every band is
// measured at its input and at its output, on the board's own level scale:
// after every block the board's read-back of its input magnitudes and of
// those times the gains in use (the reply to CmdReadInputMagnitudes) is
// summed per band, as the board sums a band's bins for its gain rule. A
// steady tone in the middle of a band of X dB SPL reads X, and the bands of a
// noise add up to its overall level.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "board/engine/output_limits.h"
#include "board/sim/stimulus.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::fitting {

// The 98 parameter words as programming sends them.
using ParameterWords = ParamBlock;

// Long-term levels in dB SPL; -infinity for silence (a band whose gain is 0).
struct BandLevels {
  double inputDbSpl = 0.0;
  double outputDbSpl = 0.0;

  double GainDb() const { return outputDbSpl - inputDbSpl; }
};

// Per ear (0 left, 1 right) and band (index 0 is band 1).
using EarBandLevels = std::array<std::array<BandLevels, BandCount>, 2>;

// Runs `settleBlocks` blocks unmeasured, then `measureBlocks` measured, on
// an engine with the output limits `limits` (the band limits act on the
// gains in use, and so on what is measured).
EarBandLevels MeasureBands(const ParameterWords& words, board::Stimulus& left, board::Stimulus& right,
                           std::int64_t settleBlocks, std::int64_t measureBlocks,
                           const board::OutputLimits& limits = board::OutputLimits::None());

// Blocks to settle after the start: ten time constants of the slower of
// attack and release, at least one second and at most five minutes of sound.
std::int64_t SettleBlocks(const ParameterWords& words);

// Blocks measured: whole loops of the board's noise, at least 10 s of sound.
std::int64_t SpeechMeasureBlocks();

struct SpeechLevelResult {
  double speechDbSpl = 0.0;
  EarBandLevels bands;
};

// The board's speech-shaped noise at each overall level in dB SPL.
// Soft, medium and loud speech in dB SPL: the levels a fitting is checked
// (verify) and matched (fit --match) at unless told otherwise.
inline constexpr std::array<double, 3> SpeechLevelsDbSpl = {55.0, 65.0, 75.0};

std::vector<SpeechLevelResult> CheckWithSpeech(const ParameterWords& words, std::span<const double> speechDbSpl,
                                               const board::OutputLimits& limits = board::OutputLimits::None());

}  // namespace varnholt::fitting
