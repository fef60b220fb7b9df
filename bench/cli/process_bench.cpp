// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of `varnholt process` in one program, as real-time factors
// (counter rtf: seconds of sound per second) over one second of stereo noise:
// - the engine fed block by block from ready buffers (the baseline: what the
//   board's engine costs with nothing around it);
// - the same through EngineStream, which gathers frames into blocks and takes
//   the delay off (its cost over the baseline is the program's own);
// - the whole chain for a 44.1 kHz file: conversion to 24 kHz, EngineStream,
//   conversion back;
// - the two rate converters at comparable quality (16-bit precision, a pass
//   band of about 90 %), 44.1 kHz to 24 kHz and back: libsoxr's medium quality
//   (what RateConverter uses) against libsamplerate's medium sinc converter.
#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <random>
#include <vector>

#include "board/engine/compressor_engine.h"
#include "cli/engine_stream.h"
#include "cli/rate_converter.h"

namespace varnholt::cli {
namespace {

constexpr std::size_t ChunkFrames = 8192;

std::vector<float> StereoNoise(int rate) {
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0.0f, 0.1f);
  std::vector<float> noise(2 * static_cast<std::size_t>(rate));
  for (float& sample : noise) sample = normal(random);
  return noise;
}

void SetRealTimeFactor(benchmark::State& state) {
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void EngineAloneBaseline(benchmark::State& state) {
  const std::vector<float> noise = StereoNoise(SampleRate);
  std::vector<float> left(SampleRate), right(SampleRate);
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = noise[2 * i];
    right[i] = noise[2 * i + 1];
  }
  std::vector<float> outLeft(left.size()), outRight(right.size());
  board::CompressorEngine engine;
  for (auto _ : state) {
    for (std::size_t at = 0; at + BlockSize <= left.size(); at += BlockSize) {
      engine.ProcessBlock(&left[at], &right[at], &outLeft[at], &outRight[at]);
    }
    benchmark::DoNotOptimize(outLeft.data());
  }
  SetRealTimeFactor(state);
}

void EngineStreamAt24kHz(benchmark::State& state) {
  const std::vector<float> noise = StereoNoise(SampleRate);
  board::CompressorEngine engine;
  std::vector<float> out;
  for (auto _ : state) {
    EngineStream stream(engine);
    for (std::size_t at = 0; at < noise.size(); at += 2 * ChunkFrames) {
      const std::size_t frames = std::min(ChunkFrames, (noise.size() - at) / 2);
      out.clear();
      stream.Push(&noise[at], frames, out);
    }
    out.clear();
    stream.Finish(out);
    benchmark::DoNotOptimize(out.data());
  }
  SetRealTimeFactor(state);
}

void WholeChainAt44kHz(benchmark::State& state) {
  constexpr int Rate = 44100;
  const std::vector<float> noise = StereoNoise(Rate);
  board::CompressorEngine engine;
  std::vector<float> atBoard, processed, back;
  for (auto _ : state) {
    RateConverter toBoard(Rate, SampleRate, 2);
    RateConverter fromBoard(SampleRate, Rate, 2);
    EngineStream stream(engine);
    for (std::size_t at = 0; at < noise.size(); at += 2 * ChunkFrames) {
      const std::size_t frames = std::min(ChunkFrames, (noise.size() - at) / 2);
      const bool last = at + 2 * frames >= noise.size();
      atBoard.clear();
      processed.clear();
      back.clear();
      toBoard.Convert(&noise[at], frames, last, atBoard);
      stream.Push(atBoard.data(), atBoard.size() / 2, processed);
      if (last) stream.Finish(processed);
      fromBoard.Convert(processed.data(), processed.size() / 2, last, back);
    }
    benchmark::DoNotOptimize(back.data());
  }
  SetRealTimeFactor(state);
}

// libsamplerate's streaming conversion, as RateConverter did it before libsoxr.
class SamplerateConverter {
 public:
  SamplerateConverter(int fromRate, int toRate) : ratio_(static_cast<double>(toRate) / fromRate) {
    int error = 0;
    state_ = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &error);
    buffer_.resize(2 * ChunkFrames * 2);
  }
  ~SamplerateConverter() { src_delete(state_); }
  SamplerateConverter(const SamplerateConverter&) = delete;
  SamplerateConverter& operator=(const SamplerateConverter&) = delete;

  void Convert(const float* in, std::size_t frames, bool last, std::vector<float>& out) {
    SRC_DATA data{};
    data.src_ratio = ratio_;
    data.end_of_input = last ? 1 : 0;
    data.data_out = buffer_.data();
    data.output_frames = static_cast<long>(buffer_.size() / 2);
    while (true) {
      data.data_in = in;
      data.input_frames = static_cast<long>(frames);
      src_process(state_, &data);
      const auto used = static_cast<std::size_t>(data.input_frames_used);
      const auto made = static_cast<std::size_t>(data.output_frames_gen);
      out.insert(out.end(), buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(2 * made));
      in += 2 * used;
      frames -= used;
      if (frames == 0 && (made == 0 || !last)) return;
      if (used == 0 && made == 0) return;
    }
  }

 private:
  SRC_STATE* state_ = nullptr;
  double ratio_;
  std::vector<float> buffer_;
};

template <typename Converter>
void RoundTrip44kHz(benchmark::State& state) {
  constexpr int Rate = 44100;
  const std::vector<float> noise = StereoNoise(Rate);
  std::vector<float> atBoard, back;
  for (auto _ : state) {
    Converter toBoard(Rate, SampleRate);
    Converter fromBoard(SampleRate, Rate);
    for (std::size_t at = 0; at < noise.size(); at += 2 * ChunkFrames) {
      const std::size_t frames = std::min(ChunkFrames, (noise.size() - at) / 2);
      const bool last = at + 2 * frames >= noise.size();
      atBoard.clear();
      back.clear();
      toBoard.Convert(&noise[at], frames, last, atBoard);
      fromBoard.Convert(atBoard.data(), atBoard.size() / 2, last, back);
    }
    benchmark::DoNotOptimize(back.data());
  }
  SetRealTimeFactor(state);
}

struct SoxrConverter : RateConverter {
  SoxrConverter(int fromRate, int toRate) : RateConverter(fromRate, toRate, 2) {}
};

void RoundTrip44kHzLibsoxr(benchmark::State& state) { RoundTrip44kHz<SoxrConverter>(state); }
void RoundTrip44kHzLibsamplerate(benchmark::State& state) { RoundTrip44kHz<SamplerateConverter>(state); }

BENCHMARK(EngineAloneBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineStreamAt24kHz)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeChainAt44kHz)->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTrip44kHzLibsoxr)->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTrip44kHzLibsamplerate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnholt::cli
