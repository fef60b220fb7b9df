// SPDX-License-Identifier: GPL-3.0-or-later
// The two real-time sample-rate converters on the live-sound path, compared:
// 48 kHz periods of 128 stereo frames down to the board's 24 kHz and the
// board's output back up, as the JACK callback does. Baseline: the board's
// engine processing the same stretch of sound. Counters: rtf (seconds of
// sound per second) and latency_ms (the delay through both directions).
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "board/engine/compressor_engine.h"

namespace varnholt::board {
namespace {

constexpr int JackRate = 48000, Period = 128, Channels = 2;

// One direction of streaming conversion; returns frames made.
class Direction {
 public:
  virtual ~Direction() = default;
  virtual std::size_t Convert(const float* in, std::size_t frames, float* out, std::size_t capacity) = 0;
};

class SamplerateDirection : public Direction {
 public:
  SamplerateDirection(int type, double ratio) : ratio_(ratio) {
    int error = 0;
    state_ = src_new(type, Channels, &error);
    if (state_ == nullptr) throw std::runtime_error(src_strerror(error));
  }
  ~SamplerateDirection() override { src_delete(state_); }
  std::size_t Convert(const float* in, std::size_t frames, float* out, std::size_t capacity) override {
    SRC_DATA data{};
    data.data_in = in;
    data.input_frames = static_cast<long>(frames);
    data.data_out = out;
    data.output_frames = static_cast<long>(capacity);
    data.src_ratio = ratio_;
    src_process(state_, &data);
    return static_cast<std::size_t>(data.output_frames_gen);
  }

 private:
  SRC_STATE* state_;
  double ratio_;
};

class SoxrDirection : public Direction {
 public:
  SoxrDirection(unsigned long recipe, double from, double to) {
    soxr_error_t error = nullptr;
    const auto quality = soxr_quality_spec(recipe, 0);
    state_ = soxr_create(from, to, Channels, &error, nullptr, &quality, nullptr);
    if (error != nullptr) throw std::runtime_error(error);
  }
  ~SoxrDirection() override { soxr_delete(state_); }
  std::size_t Convert(const float* in, std::size_t frames, float* out, std::size_t capacity) override {
    std::size_t used = 0, made = 0;
    soxr_process(state_, in, frames, &used, out, capacity, &made);
    return made;
  }

 private:
  soxr_t state_;
};

struct RoundTrip {
  std::unique_ptr<Direction> down, up;
  std::vector<float> board = std::vector<float>(4 * Period * Channels);
  std::array<float, 8 * Period * Channels> back{};

  // One period in, what comes back out appended to `out` (when given).
  void Period48(const float* in, std::vector<float>* out) {
    const std::size_t made = down->Convert(in, Period, board.data(), board.size() / Channels);
    const std::size_t back48 = up->Convert(board.data(), made, back.data(), back.size() / Channels);
    if (out != nullptr) out->insert(out->end(), back.begin(), back.begin() + static_cast<long>(back48 * Channels));
  }
};

// Delay in ms through both directions: the frames fed in and not yet given
// back (both libraries give the first output frame for the first input frame,
// so what they hold back is the delay).
double LatencyMs(RoundTrip& trip) {
  constexpr int Periods = 200;
  std::vector<float> in(static_cast<std::size_t>(Periods * Period * Channels)), out;
  for (int p = 0; p < Periods; ++p) trip.Period48(in.data() + p * Period * Channels, &out);
  return 1000.0 * (Periods * Period - static_cast<double>(out.size() / Channels)) / JackRate;
}

std::vector<float> NoisePeriods(int periods) {
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0.0f, 0.05f);
  std::vector<float> samples(static_cast<std::size_t>(periods * Period * Channels));
  for (auto& s : samples) s = normal(random);
  return samples;
}

void SetRates(benchmark::State& state, double latencyMs) {
  state.counters["rtf"] =
      benchmark::Counter(double(state.iterations()) * Period / JackRate, benchmark::Counter::kIsRate);
  state.counters["latency_ms"] = latencyMs;
}

void RunRoundTrip(benchmark::State& state, RoundTrip make(), RoundTrip trip) {
  RoundTrip probe = make();
  const double latency = LatencyMs(probe);
  const auto noise = NoisePeriods(64);
  std::size_t p = 0;
  for (auto _ : state) {
    trip.Period48(noise.data() + (p++ % 64) * Period * Channels, nullptr);
    benchmark::DoNotOptimize(trip.back[0]);
  }
  SetRates(state, latency);
}

RoundTrip Samplerate(int type) {
  return {std::make_unique<SamplerateDirection>(type, 0.5), std::make_unique<SamplerateDirection>(type, 2.0)};
}
RoundTrip Soxr(unsigned long recipe) {
  return {std::make_unique<SoxrDirection>(recipe, JackRate, SampleRate),
          std::make_unique<SoxrDirection>(recipe, SampleRate, JackRate)};
}

// Baseline: the engine over the same sound (one 24 kHz block per two periods).
void EngineBaseline(benchmark::State& state) {
  CompressorEngine engine;
  const auto noise = NoisePeriods(2);
  std::array<float, BlockSize> left{}, right{};
  for (int i = 0; i < BlockSize; ++i) {
    left[static_cast<std::size_t>(i)] = noise[static_cast<std::size_t>(2 * i)];
    right[static_cast<std::size_t>(i)] = noise[static_cast<std::size_t>(2 * i + 1)];
  }
  std::array<float, BlockSize> outLeft{}, outRight{};
  bool odd = false;
  for (auto _ : state) {
    if ((odd = !odd)) engine.ProcessBlock(left.data(), right.data(), outLeft.data(), outRight.data());
    benchmark::DoNotOptimize(outLeft[0]);
  }
  SetRates(state, 1000.0 * engine.LatencySamples() / SampleRate);
}
BENCHMARK(EngineBaseline);

#define ROUND_TRIP(name, maker)                                                  \
  void name(benchmark::State& state) { RunRoundTrip(state, [] { return maker; }, maker); } \
  BENCHMARK(name)

ROUND_TRIP(SamplerateSincFastest, Samplerate(SRC_SINC_FASTEST));
ROUND_TRIP(SamplerateSincMedium, Samplerate(SRC_SINC_MEDIUM_QUALITY));
ROUND_TRIP(SoxrLow, Soxr(SOXR_LQ));
ROUND_TRIP(SoxrHigh, Soxr(SOXR_HQ));

}  // namespace
}  // namespace varnholt::board
