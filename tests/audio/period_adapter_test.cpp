// SPDX-License-Identifier: GPL-3.0-or-later
// Device periods to the board's rate and back: fixed delay whatever the
// phase, never short, levels and ears kept, samples at the board's rate.
#include "board/audio/period_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "board/engine/level_scale.h"
#include "tests/audio/jack_probe.h"

namespace varnholt::board::audio {
namespace {

class CountingPassThrough final : public SampleHandler {
 public:
  void RunSamples(const float* captureLeft, const float* captureRight, float* playLeft, float* playRight,
                  int count) noexcept override {
    std::copy(captureLeft, captureLeft + count, playLeft);
    std::copy(captureRight, captureRight + count, playRight);
    samples += count;
    longest = std::max(longest, count);
  }
  long samples = 0;
  int longest = 0;
};

struct Passed {
  std::vector<float> left, right;
  bool everShort = false;
  long samples = 0;
  int longest = 0;
};

Passed Through(PeriodAdapter& adapter, const std::vector<float>& left, const std::vector<float>& right,
            std::size_t period) {
  CountingPassThrough handler;
  Passed run{std::vector<float>(left.size()), std::vector<float>(right.size())};
  for (std::size_t at = 0; at + period <= left.size(); at += period) {
    if (!adapter.Process(&left[at], &right[at], &run.left[at], &run.right[at], period, handler)) run.everShort = true;
  }
  run.samples = handler.samples;
  run.longest = handler.longest;
  return run;
}

std::vector<float> Sine(double frequency, double dbSpl, int rate, std::size_t frames) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[i] = static_cast<float>(SineAmplitude(dbSpl) * std::sin(2 * std::numbers::pi * frequency * i / rate));
  }
  return samples;
}

std::size_t Loudest(const std::vector<float>& samples) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > std::abs(samples[at])) at = i;
  }
  return at;
}

TEST(PeriodAdapter, KeepsDelayLevelsEarsAndBoardRateForEveryDeviceSetting) {
  struct Case {
    int rate;
    std::size_t period;
  };
  for (const Case c : {Case{48000, 128}, Case{48000, 64}, Case{48000, 100}, Case{44100, 256}, Case{24000, 128},
                       Case{96000, 1024}, Case{22050, 512}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.period) + " frames");
    PeriodAdapter adapter(c.rate, 4096);
    adapter.Prepare(c.period);
    const std::size_t frames = 2 * static_cast<std::size_t>(c.rate) / c.period * c.period;

    // A click at an odd place in a period comes out after the stated delay.
    std::vector<float> click(frames, 0.0f), silence(frames, 0.0f);
    const std::size_t clickAt = frames / 3 + 37;
    click[clickAt] = 1.0f;
    const Passed clicked = Through(adapter, click, silence, c.period);
    EXPECT_FALSE(clicked.everShort);
    EXPECT_NEAR(static_cast<double>(Loudest(clicked.left)), static_cast<double>(clickAt + adapter.DelayFrames()), 1.0);

    // Tones keep their level, each in its own ear, without a gap.
    adapter.Prepare(c.period);
    const Passed tones = Through(adapter, Sine(1000.0, 70.0, c.rate, frames), Sine(500.0, 50.0, c.rate, frames), c.period);
    EXPECT_FALSE(tones.everShort);
    const std::size_t from = frames / 2;
    EXPECT_NEAR(audio_test::LevelDbSpl(tones.left, from, frames), 70.0, 0.1);
    EXPECT_NEAR(audio_test::LevelDbSpl(tones.right, from, frames), 50.0, 0.1);

    // The handler sees the board's 24 kHz as it comes, never more than a block at once.
    EXPECT_NEAR(static_cast<double>(tones.samples), double(frames) * SampleRate / c.rate, 2.0 * BlockSize);
    EXPECT_LE(tones.longest, BlockSize);

    // The delay is the converters' own and at most a frame or two of the
    // output's starting silence; at the board's rate nothing at all.
    const double delayMs = 1000.0 * static_cast<double>(adapter.DelayFrames()) / c.rate;
    EXPECT_GE(delayMs + 1000.0 / c.rate, adapter.ConversionInMs() + adapter.ConversionOutMs());
    EXPECT_NEAR(delayMs, adapter.ConversionInMs() + adapter.ConversionOutMs(), 0.5);
    if (c.rate == SampleRate) {
      EXPECT_EQ(adapter.DelayFrames(), 0u);
    }
  }
}

}  // namespace
}  // namespace varnholt::board::audio
