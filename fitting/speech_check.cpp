// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/speech_check.h"

#include <algorithm>
#include <bit>
#include <filesystem>

#include "board/sim/shaped_noise.h"
#include "fitting/band_level_meter.h"

namespace varnholt::fitting {
namespace {

constexpr std::int64_t BlocksPerSecond = board::SampleRate / board::BlockSize;
constexpr std::int64_t MinimumSettleBlocks = BlocksPerSecond;
constexpr std::int64_t MaximumSettleBlocks = 300 * BlocksPerSecond;
constexpr std::int64_t TimeConstantsToSettle = 10;
constexpr std::int64_t MeasuredSeconds = 10;

}  // namespace

EarBandLevels MeasureBands(const ParameterWords& words, board::Stimulus& left, board::Stimulus& right,
                           std::int64_t settleBlocks, std::int64_t measureBlocks) {
  board::CompressorEngine engine;
  engine.Program(words);
  std::array<BandLevelMeter, 2> inputs, outputs;
  std::array<std::array<float, board::BlockSize>, 2> in{}, out{};
  for (std::int64_t block = 0; block < settleBlocks + measureBlocks; ++block) {
    if (block == settleBlocks) {
      for (auto& meter : inputs) meter.Restart();
      for (auto& meter : outputs) meter.Restart();
    }
    left.Fill(in[0].data());
    right.Fill(in[1].data());
    engine.ProcessBlock(in[0].data(), in[1].data(), out[0].data(), out[1].data());
    for (int ear = 0; ear < 2; ++ear) {
      inputs[ear].Add(in[ear].data());
      outputs[ear].Add(out[ear].data());
    }
  }
  EarBandLevels levels;
  for (int ear = 0; ear < 2; ++ear) {
    for (int band = 1; band <= BandCount; ++band) {
      levels[ear][band - 1] = {inputs[ear].LevelDbSpl(band), outputs[ear].LevelDbSpl(band)};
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
  constexpr std::int64_t loopBlocks = board::NoiseLoopLength / board::BlockSize;
  constexpr std::int64_t wanted = MeasuredSeconds * board::SampleRate / board::BlockSize;
  return (wanted + loopBlocks - 1) / loopBlocks * loopBlocks;
}

std::vector<SpeechLevelResult> CheckWithSpeech(const ParameterWords& words, std::span<const double> speechDbSpl) {
  std::vector<SpeechLevelResult> results;
  for (double level : speechDbSpl) {
    board::StimulusSpec spec;
    spec.kind = board::StimulusSpec::Kind::SpeechNoise;
    spec.levelDbSpl = level;
    const auto left = board::MakeStimulus(spec, {}, Ear::Left);
    const auto right = board::MakeStimulus(spec, {}, Ear::Right);
    results.push_back({level, MeasureBands(words, *left, *right, SettleBlocks(words), SpeechMeasureBlocks())});
  }
  return results;
}

}  // namespace varnholt::fitting
