// SPDX-License-Identifier: GPL-3.0-or-later
// Engine throughput in stereo blocks per second, against a baseline of one
// forward and inverse 128-point FFT per ear (the least any FFT-based
// processing of a stereo block must do). Counter rtf: seconds of sound
// processed per second. One block over and over, so that the gains settle and
// the filter is designed once: with a fresh board's limits (no band limit, a
// ceiling far above the sound), with none at all, and with every band and the
// ceiling limiting all the time (the limiter's cost is the ratio of the last
// to the second); and a second of noise, whose gains move every block as
// with real sound (bench/compare_with_sox.sh prints its ratio), with the
// same limits, with limits the noise passes at times only and with limits
// it never reaches. Apart, the filter's design of both ears, over the short
// cepstrum and the full one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "bench/board/compressive_setting.h"
#include "board/engine/band_filter_design.h"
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

// The engine over `blocks` different noise blocks per ear, in turn.
void RunEngine(benchmark::State& state, const OutputLimits& limits, int blocks = 1) {
  CompressorEngine engine;
  engine.Program(CompressiveSetting());
  engine.SetLimits(limits);
  std::vector<std::array<float, BlockSize>> left, right;
  for (int b = 0; b < blocks; ++b) {
    left.push_back(NoiseBlock(2 * b + 1));
    right.push_back(NoiseBlock(2 * b + 2));
  }
  std::array<float, BlockSize> outLeft{}, outRight{};
  int b = 0;
  for (auto _ : state) {
    engine.ProcessBlock(left[b].data(), right[b].data(), outLeft.data(), outRight.data());
    benchmark::DoNotOptimize(outLeft[0]);
    benchmark::DoNotOptimize(outRight[0]);
    b = (b + 1) % blocks;
  }
  SetRates(state);
}

void EngineStereoBlock(benchmark::State& state) { RunEngine(state, OutputLimits{}); }
BENCHMARK(EngineStereoBlock);

void EngineStereoBlockWithoutLimits(benchmark::State& state) { RunEngine(state, OutputLimits::None()); }
BENCHMARK(EngineStereoBlockWithoutLimits);

// The noise (about 74 dB SPL, bands near 60 after the compressor) held at
// 50 dB SPL in every band and 70 dB SPL at every peak.
void EngineStereoBlockLimiting(benchmark::State& state) {
  OutputLimits limits;
  for (auto& ear : limits.bandDbSpl) ear.fill(50.0);
  limits.ceilingDbSpl = {70.0, 70.0};
  RunEngine(state, limits);
}
BENCHMARK(EngineStereoBlockLimiting);

void EngineStereoNoise(benchmark::State& state) { RunEngine(state, OutputLimits{}, SampleRate / BlockSize); }
BENCHMARK(EngineStereoNoise);

void EngineStereoNoiseWithoutLimits(benchmark::State& state) {
  RunEngine(state, OutputLimits::None(), SampleRate / BlockSize);
}
BENCHMARK(EngineStereoNoiseWithoutLimits);

// The same noise, every band and the ceiling limiting all the time.
void EngineStereoNoiseLimiting(benchmark::State& state) {
  OutputLimits limits;
  for (auto& ear : limits.bandDbSpl) ear.fill(50.0);
  limits.ceilingDbSpl = {70.0, 70.0};
  RunEngine(state, limits, SampleRate / BlockSize);
}
BENCHMARK(EngineStereoNoiseLimiting);

// The same noise with band limits a little over its band levels, as a
// fitting's Max Output over loud sound: the limiter holds the louder blocks
// of some bands only; a fresh board's ceiling.
void EngineStereoNoiseLimitingAtTimes(benchmark::State& state) {
  OutputLimits limits;
  for (auto& ear : limits.bandDbSpl) ear.fill(62.0);
  RunEngine(state, limits, SampleRate / BlockSize);
}
BENCHMARK(EngineStereoNoiseLimitingAtTimes);

// The same noise with band limits far above it (120 dB SPL), as a fitting's
// Max Output over everyday sound: the limiter only makes sure of that.
void EngineStereoNoiseLimitsNeverReached(benchmark::State& state) {
  OutputLimits limits;
  for (auto& ear : limits.bandDbSpl) ear.fill(120.0);
  RunEngine(state, limits, SampleRate / BlockSize);
}
BENCHMARK(EngineStereoNoiseLimitsNeverReached);

// Both ears' filter from gains that step by `stepDb` between neighbouring
// bands, up and down in turn (the design keeps nothing from one to the next).
void RunDesign(benchmark::State& state, float stepDb) {
  BandFilterDesign design;
  std::array<BandFilterDesign::BandGains, 2> gains{};
  for (int band = 0; band < BandCount; ++band) gains[0][band] = std::pow(10.0f, (band % 2 == 0 ? 0.0f : -stepDb) / 20.0f);
  std::reverse_copy(gains[0].begin(), gains[0].end(), gains[1].begin());
  std::array<BandFilterDesign::Taps, 2> taps{};
  for (auto _ : state) {
    design.Design(gains, taps);
    benchmark::DoNotOptimize(taps[0][0]);
  }
  SetRates(state);
}

void FilterDesignShort(benchmark::State& state) { RunDesign(state, ShortDesignStepDb / 2); }
BENCHMARK(FilterDesignShort);

// A band the output limiter holds 20 dB under its neighbours.
void FilterDesignFull(benchmark::State& state) { RunDesign(state, 20.0f); }
BENCHMARK(FilterDesignFull);

}  // namespace
}  // namespace varnholt::board
