// SPDX-License-Identifier: GPL-3.0-or-later
// Engine throughput in stereo blocks per second, against a baseline of one
// forward and inverse 128-point FFT per ear (the least any FFT-based
// processing of a stereo block must do): one block over and over, so that
// the gains settle and the filter is designed once, and a second of noise,
// whose gains move every block as with real sound (bench/compare_with_sox.sh
// prints the latter's ratio). Counter rtf: seconds of sound processed per
// second.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "bench/board/compressive_setting.h"
#include "board/engine/compressor_engine.h"
#include "board/engine/real_fft.h"

namespace varnholt::board {
namespace {

std::array<float, BlockSize> NoiseBlock(unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> normal(0.0f, 0.05f);
  std::array<float, BlockSize> block{};
  for (auto& s : block) s = normal(random);
  return block;
}

void SetRates(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.counters["rtf"] = benchmark::Counter(double(state.iterations()) * BlockSize / SampleRate,
                                             benchmark::Counter::kIsRate);
}

void FftPairPerEarBaseline(benchmark::State& state) {
  RealFft fft;
  const auto left = NoiseBlock(1), right = NoiseBlock(2);
  for (auto _ : state) {
    for (const auto* ear : {&left, &right}) {
      std::copy(ear->begin(), ear->end(), fft.Time());
      fft.Forward();
      fft.Inverse();
      benchmark::DoNotOptimize(fft.Time()[0]);
    }
  }
  SetRates(state);
}
BENCHMARK(FftPairPerEarBaseline);

void EngineStereoBlock(benchmark::State& state) {
  CompressorEngine engine;
  engine.Program(CompressiveSetting());
  const auto left = NoiseBlock(1), right = NoiseBlock(2);
  std::array<float, BlockSize> outLeft{}, outRight{};
  for (auto _ : state) {
    engine.ProcessBlock(left.data(), right.data(), outLeft.data(), outRight.data());
    benchmark::DoNotOptimize(outLeft[0]);
    benchmark::DoNotOptimize(outRight[0]);
  }
  SetRates(state);
}
BENCHMARK(EngineStereoBlock);

void EngineStereoNoise(benchmark::State& state) {
  CompressorEngine engine;
  engine.Program(CompressiveSetting());
  constexpr int Blocks = SampleRate / BlockSize;
  std::vector<std::array<float, BlockSize>> left, right;
  for (int b = 0; b < Blocks; ++b) {
    left.push_back(NoiseBlock(2 * b + 1));
    right.push_back(NoiseBlock(2 * b + 2));
  }
  std::array<float, BlockSize> outLeft{}, outRight{};
  int b = 0;
  for (auto _ : state) {
    engine.ProcessBlock(left[b].data(), right[b].data(), outLeft.data(), outRight.data());
    benchmark::DoNotOptimize(outLeft[0]);
    benchmark::DoNotOptimize(outRight[0]);
    b = (b + 1) % Blocks;
  }
  SetRates(state);
}
BENCHMARK(EngineStereoNoise);

}  // namespace
}  // namespace varnholt::board
