// SPDX-License-Identifier: GPL-3.0-or-later
// Matching a fitting to its targets: one measuring round (the three speech
// levels) and a whole match, against the baseline of the bare engine run over
// the same length of sound as one round with the same fitting. Compare the
// CPU times in the same run.
#include <benchmark/benchmark.h>

#include <array>

#include "board/engine/compressor_engine.h"
#include "dsp/param_block.h"
#include "fitting/target_matching.h"

namespace varnholt::fitting {
namespace {

const Prescription& SlopingPrescription() {
  static const Prescription prescription =
      Prescribe(Rule::Fig6, {{{250, 15}, {1000, 30}, {4000, 60}, {8000, 70}},
                             {{250, 20}, {1000, 35}, {4000, 70}, {8000, 85}}});
  return prescription;
}

ParameterWords PlainWords() {
  const Configuration configuration = ConfigurationOf(SlopingPrescription(), StartAttackBlocks, StartReleaseBlocks);
  EarTable left, right;
  ApplyCells(configuration, left, right);
  return BuildParamBlock(left, right, configuration.attack, configuration.release, StartKneeCalibration);
}

// Blocks one round runs through the engine.
std::int64_t RoundBlocks(const ParameterWords& words) {
  return static_cast<std::int64_t>(SpeechLevelsDbSpl.size()) * (SettleBlocks(words) + SpeechMeasureBlocks());
}

void EngineSameLengthBaseline(benchmark::State& state) {
  const ParameterWords words = PlainWords();
  const std::int64_t blocks = RoundBlocks(words);
  std::array<float, varnholt::BlockSize> left{}, right{};
  for (int i = 0; i < varnholt::BlockSize; ++i) {
    left[i] = 0.1f * static_cast<float>((i * 37) % 17 - 8) / 8.0f;
    right[i] = -left[i];
  }
  for (auto _ : state) {
    board::CompressorEngine engine;
    engine.Program(words);
    std::array<float, varnholt::BlockSize> outLeft{}, outRight{};
    for (std::int64_t block = 0; block < blocks; ++block) {
      engine.ProcessBlock(left.data(), right.data(), outLeft.data(), outRight.data());
    }
    benchmark::DoNotOptimize(outLeft.data());
  }
  state.counters["sound_s"] = static_cast<double>(blocks * varnholt::BlockSize) / varnholt::SampleRate;
}

void MeasuringRound(benchmark::State& state) {
  const ParameterWords words = PlainWords();
  for (auto _ : state) benchmark::DoNotOptimize(CheckWithSpeech(words, SpeechLevelsDbSpl));
  state.counters["sound_s"] = static_cast<double>(RoundBlocks(words) * varnholt::BlockSize) / varnholt::SampleRate;
}

void WholeMatch(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MatchToTargets(SlopingPrescription(), StartAttackBlocks, StartReleaseBlocks, {}, {}));
  }
}

BENCHMARK(EngineSameLengthBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(MeasuringRound)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeMatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnholt::fitting
