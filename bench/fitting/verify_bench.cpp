// SPDX-License-Identifier: GPL-3.0-or-later
// `varnholt verify` at three speech levels against the baseline of one
// `process` run over the same length of sound (the engine through
// EngineStream, as process runs it, without the file reading and writing),
// both with the same fitting; and `fit` on its own. Compare the CPU times of
// the first two in the same run: verify adds the band measurements of input
// and output to every block the engine runs.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/sim/shaped_noise.h"
#include "cli/engine_stream.h"
#include "dsp/param_block.h"
#include "fitting/prescription_fit.h"
#include "fitting/speech_check.h"

namespace varnholt::fitting {
namespace {

constexpr double SpeechLevels[] = {55.0, 65.0, 75.0};

const Audiogram& SlopingLoss() {
  static const Audiogram audiogram{{{250, 15}, {1000, 30}, {4000, 60}, {8000, 70}},
                                   {{250, 20}, {1000, 35}, {4000, 70}, {8000, 85}}};
  return audiogram;
}

ParameterWords FittedWords() {
  const Configuration configuration = ConfigurationOf(Prescribe(Rule::Fig6, SlopingLoss()), 1, 5);
  EarTable left, right;
  ApplyCells(configuration, left, right);
  return BuildParamBlock(left, right, configuration.attack, configuration.release, StartKneeCalibration);
}

// Stereo frames verify runs through the engine at three levels.
std::size_t VerifyFrames(const ParameterWords& words) {
  const std::int64_t blocks = std::size(SpeechLevels) * (SettleBlocks(words) + SpeechMeasureBlocks());
  return static_cast<std::size_t>(blocks) * BlockSize;
}

void ProcessSameLengthBaseline(benchmark::State& state) {
  const ParameterWords words = FittedWords();
  const std::size_t frames = VerifyFrames(words);
  const std::vector<float> left = board::ShapedNoise(board::SpeechNoisePower, 65.0, 1);
  const std::vector<float> right = board::ShapedNoise(board::SpeechNoisePower, 65.0, 2);
  std::vector<float> stereo(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    stereo[2 * i] = left[i % left.size()];
    stereo[2 * i + 1] = right[i % right.size()];
  }
  std::vector<float> out;
  out.reserve(stereo.size() + 2 * BlockSize);
  for (auto _ : state) {
    board::CompressorEngine engine;
    engine.Program(words);
    cli::EngineStream stream(engine);
    out.clear();
    stream.Push(stereo.data(), frames, out);
    stream.Finish(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["sound_s"] = static_cast<double>(frames) / SampleRate;
}

void VerifyAtThreeLevels(benchmark::State& state) {
  const ParameterWords words = FittedWords();
  for (auto _ : state) benchmark::DoNotOptimize(CheckWithSpeech(words, SpeechLevels));
  state.counters["sound_s"] = static_cast<double>(VerifyFrames(words)) / SampleRate;
}

void Fit(benchmark::State& state) {
  for (auto _ : state) {
    const Prescription prescription = Prescribe(Rule::Fig6, SlopingLoss());
    benchmark::DoNotOptimize(ConfigurationOf(prescription, 1, 5));
    benchmark::DoNotOptimize(UnreachableTargetWarnings(prescription));
  }
}

BENCHMARK(ProcessSameLengthBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyAtThreeLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(Fit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnholt::fitting
