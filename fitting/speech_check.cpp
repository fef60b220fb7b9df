// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/speech_check.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "board/engine/band_level.h"
#include "board/engine/compressor_engine.h"
#include "board/sim/made_stimulus.h"
#include "board/sim/shaped_noise.h"

namespace varnholt::fitting {
namespace {

constexpr std::int64_t BlocksPerSecond = SampleRate / BlockSize;
constexpr std::int64_t MinimumSettleBlocks = BlocksPerSecond;
constexpr std::int64_t MaximumSettleBlocks = 300 * BlocksPerSecond;
constexpr std::int64_t TimeConstantsToSettle = 10;
constexpr std::int64_t MeasuredSeconds = 10;

}  // namespace

EarBandLevels MeasureBands(const ParameterWords& words, board::Stimulus& left, board::Stimulus& right,
                           std::int64_t settleBlocks, std::int64_t measureBlocks, const board::OutputLimits& limits) {
  board::CompressorEngine engine;
  engine.Program(words);
  engine.SetLimits(limits);
  std::array<std::array<float, BlockSize>, 2> in{}, out{};
  for (std::int64_t block = 0; block < settleBlocks; ++block) {
    left.Fill(in[0].data());
    right.Fill(in[1].data());
    engine.ProcessBlock(in[0].data(), in[1].data(), out[0].data(), out[1].data());
  }
  // Sums of the band powers the board reads back: its input magnitudes per
  // bin, and the same times the gain in use, in magnitude units.
  std::array<std::array<std::array<double, BandCount>, 2>, 2> sums{};  // [stage][ear][band]
  constexpr MagnitudeStage stages[] = {MagnitudeStage::Input, MagnitudeStage::Output};
  for (std::int64_t block = 0; block < measureBlocks; ++block) {
    left.Fill(in[0].data());
    right.Fill(in[1].data());
    engine.ProcessBlock(in[0].data(), in[1].data(), out[0].data(), out[1].data());
    const std::vector<std::uint32_t> reply = engine.Reply(CmdReadInputMagnitudes);
    for (int stage = 0; stage < 2; ++stage) {
      for (Ear ear : BothEars) {
        for (int bin = 0; bin < BinCount; ++bin) {
          const double magnitude =
              std::bit_cast<float>(reply[InputMagnitudesReplyWord(stages[stage], ear, bin)]);
          sums[stage][EarIndex(ear)][board::BandOfBin(bin)] += magnitude * magnitude;
        }
      }
    }
  }
  const double blocks = static_cast<double>(std::max<std::int64_t>(measureBlocks, 1));
  const auto dbSpl = [blocks](double sum) { return board::BandLevelDbSpl(sum / blocks); };
  EarBandLevels levels;
  for (int ear = 0; ear < 2; ++ear) {
    for (int band = 0; band < BandCount; ++band) {
      levels[ear][band] = {dbSpl(sums[0][ear][band]), dbSpl(sums[1][ear][band])};
    }
  }
  return levels;
}

std::int64_t SettleBlocks(const ParameterWords& words) {
  const auto slowest = std::max(std::bit_cast<std::int32_t>(words[AttackWord]),
                                std::bit_cast<std::int32_t>(words[ReleaseWord]));
  return std::clamp(TimeConstantsToSettle * std::int64_t{slowest}, MinimumSettleBlocks, MaximumSettleBlocks);
}

std::int64_t SpeechMeasureBlocks() {
  constexpr std::int64_t loopBlocks = board::NoiseLoopLength / BlockSize;
  constexpr std::int64_t wanted = MeasuredSeconds * SampleRate / BlockSize;
  return (wanted + loopBlocks - 1) / loopBlocks * loopBlocks;
}

std::vector<SpeechLevelResult> CheckWithSpeech(const ParameterWords& words, std::span<const double> speechDbSpl,
                                               const board::OutputLimits& limits) {
  std::vector<SpeechLevelResult> results;
  for (double level : speechDbSpl) {
    board::StimulusSpec spec;
    spec.kind = board::StimulusSpec::Kind::SpeechNoise;
    spec.levelDbSpl = level;
    const auto left = board::MakeMadeStimulus(spec, Ear::Left);
    const auto right = board::MakeMadeStimulus(spec, Ear::Right);
    results.push_back({level, MeasureBands(words, *left, *right, SettleBlocks(words), SpeechMeasureBlocks(), limits)});
  }
  return results;
}

}  // namespace varnholt::fitting
