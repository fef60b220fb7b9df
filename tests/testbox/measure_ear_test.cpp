// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis on devices whose answer is known exactly: a delay, a gain,
// noise of a known level, a clipping output, a dead ear.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "testbox/measure_ear.h"
#include "testbox/measurement_run.h"

namespace varnholt::testbox::test {

namespace {

constexpr int Rate = 48000;
constexpr double FullScale = 110.0;

// A linear device: gain and delay, white noise added, output cut off at
// `clipAt` (full-scale units), the right ear optionally dead.
struct KnownDevice final : Device {
  double gainDb = 0.0;
  std::size_t delay = 0;
  double noiseRms = 0.0;
  double clipAt = 1e9;
  bool rightDead = false;

  int SampleRate() const override { return Rate; }
  double FullScaleDbSpl() const override { return FullScale; }
  EarSignals Play(const EarSignals& signals, const ProgressReport&) override {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, noiseRms);
    EarSignals out;
    const double gain = std::pow(10.0, gainDb / 20.0);
    for (std::size_t e = 0; e < 2; ++e) {
      out[e].assign(signals[e].size() + static_cast<std::size_t>(RecordingMarginSeconds * Rate), 0.0f);
      if (e == 1 && rightDead) continue;
      for (std::size_t n = 0; n < signals[e].size(); ++n) out[e][n + delay] = static_cast<float>(gain * signals[e][n]);
      for (float& s : out[e]) s = static_cast<float>(std::clamp(s + (noiseRms > 0.0 ? noise(random) : 0.0), -clipAt, clipAt));
    }
    return out;
  }
};

TEST(MeasureEar, LinearDeviceShowsItsGainDelayAndNoise) {
  KnownDevice device;
  device.gainDb = 15.0;
  device.delay = 1234;
  // White noise of -90 dB re full scale RMS; its third-octave band at f
  // holds the share (0.2316 f) / (Rate / 2) of the power.
  device.noiseRms = std::pow(10.0, -90.0 / 20.0);
  const auto sheets = MeasureDevice(device, {true, true}, {});
  const EarSheet& ear = *sheets[0];
  ASSERT_EQ(ear.failure, "");
  EXPECT_NEAR(ear.delayMs, 1000.0 * 1234 / Rate, 0.03);
  EXPECT_NEAR(*ear.hfaFullOnGain.value, 15.0, 0.1);
  EXPECT_NEAR(*ear.referenceTestGain.value, 15.0, 0.1);
  EXPECT_NEAR(*ear.hfaOspl90.value, 105.0, 0.1);
  EXPECT_NEAR(*ear.maxOspl90.value, 105.0, 0.1);
  EXPECT_NEAR(*ear.attackMs.value, 0.0, 1.0);
  EXPECT_NEAR(*ear.releaseMs.value, 0.0, 1.0);
  for (const auto& curve : ear.io) {
    for (const auto& p : curve) EXPECT_NEAR(*p.outputDbSpl.value, p.inputDbSpl + 15.0, 0.1);
  }
  for (const Figure& thd : ear.thdPercent) EXPECT_LT(*thd.value, 0.1);
  double bandsDb = 0.0;
  for (const double f : HfaFrequencies) {
    const double bandwidth = f * (std::pow(2.0, 1.0 / 6.0) - std::pow(2.0, -1.0 / 6.0));
    // Mean square of the band against a full-scale sine's 1/2.
    bandsDb += FullScale + 10.0 * std::log10(2.0 * device.noiseRms * device.noiseRms * bandwidth / (Rate / 2.0));
  }
  EXPECT_NEAR(*ear.equivalentInputNoise.value, bandsDb / HfaFrequencies.size() - 15.0, 0.5);
}

TEST(MeasureEar, ClippingDeadEarAndSilenceAreSaidNotMeasured) {
  KnownDevice clipping;
  clipping.gainDb = 30.0;
  clipping.clipAt = 1.0;
  EXPECT_NE(MeasureDevice(clipping, {true, false}, {})[0]->failure.find("clips"), std::string::npos);

  KnownDevice oneEar;
  oneEar.rightDead = true;
  const auto sheets = MeasureDevice(oneEar, {true, true}, {});
  EXPECT_EQ(sheets[0]->failure, "");
  EXPECT_NE(sheets[1]->failure.find("no sound came back"), std::string::npos);

  const EarSheet& quiet = *sheets[0];  // no noise at all: below the floor, no number
  EXPECT_FALSE(quiet.equivalentInputNoise.value);
  EXPECT_NE(quiet.equivalentInputNoise.note.find("below the measurement floor"), std::string::npos);
}

TEST(TestSignals, SweepIsFineEnoughAndHoldsTheHfaFrequencies) {
  const std::vector<double> sweep = SweepFrequencies();
  EXPECT_DOUBLE_EQ(sweep.front(), SweepLowestHz);
  EXPECT_NEAR(sweep.back(), SweepHighestHz, 1e-6);
  for (std::size_t i = 1; i < sweep.size(); ++i) EXPECT_LE(std::log2(sweep[i] / sweep[i - 1]), SweepStepOctaves + 1e-9);
  for (const double f : HfaFrequencies) EXPECT_NE(std::find(sweep.begin(), sweep.end(), f), sweep.end());
}

}  // namespace

}  // namespace varnholt::testbox::test
