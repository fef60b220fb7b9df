// SPDX-License-Identifier: GPL-3.0-or-later
// The attack and release step on the board's engine with a fitting that
// gives 20 dB more gain above the step's 2000 Hz than at it: the output
// envelope at the step's frequency follows the compressor, with no spike
// above the steady level at either step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "dsp/param_block.h"
#include "tables/ear_table.h"
#include "tables/start_values.h"
#include "testbox/engine_device.h"
#include "testbox/measurement_run.h"
#include "testbox/measurement_signals.h"
#include "testbox/tone_fit.h"

namespace varnholt::testbox::test {

namespace {

// Compression above a 100 dB SPL knee (H-Gain 0 dB), L-Gain `lowDb` in
// bands 1..3 (up to 2250 Hz, the step's band) and `lowDb` + `tiltDb` above.
ParamBlock SlopingFitting(int lowDb, int tiltDb) {
  EarTable table;
  for (int band = 1; band <= BandCount; ++band) {
    table.SetCell(band, HighGainRow, "0");
    table.SetCell(band, KneeRow, "100");
    table.SetCell(band, LowGainRow, std::to_string(band <= 3 ? lowDb : lowDb + tiltDb));
  }
  return BuildParamBlock(table, table, "4", "10", StartKneeCalibration);
}

double Mean(const std::vector<double>& values, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += values[i];
  return sum / static_cast<double>(to - from);
}

// The played step moves as smoothly as its loud tone: no sample jumps by
// more than that tone's largest change from one sample to the next, as a
// switch at any phase would; and each ramp starts at a rising zero crossing.
TEST(LevelStep, TheStepsAreRampedFromAZeroCrossing) {
  for (const int rate : {24000, 44100, 48000}) {
    const TestSignal signal = MakeTestSignal(rate, 110.0);
    const double loud = FullScaleAmplitude(StepHighDbSpl, signal.fullScaleDbSpl);
    const double largestChange = 2.0 * loud * std::sin(std::numbers::pi * StepFrequencyHz / rate);
    for (std::size_t n = signal.stepLowStart + 1; n < signal.stepEnd; ++n) {
      ASSERT_LE(std::fabs(signal.samples[n] - signal.samples[n - 1]), largestChange * 1.001) << rate << " Hz, sample " << n;
    }
    const auto ramp = static_cast<std::size_t>(std::lround(StepRampPeriods / StepFrequencyHz * rate));
    for (const std::size_t step : {signal.stepUp, signal.stepDown}) {
      const std::size_t first = step - ramp / 2;
      EXPECT_LE(signal.samples[first - 1], 0.0f) << rate;
      EXPECT_GE(signal.samples[first], 0.0f) << rate;
    }
  }
}

TEST(LevelStep, TheTraceHasNoSpikeAboveTheSteadyLevelAtEitherStep) {
  EngineDevice device(SlopingFitting(30, 20), board::OutputLimits{});
  const auto sheets = MeasureDevice(device, {true, false}, {});
  ASSERT_TRUE(sheets[0]);
  const StepEnvelope& envelope = sheets[0]->envelope;
  const std::vector<double>& db = envelope.dbSpl;
  const auto at = [&](double ms) { return static_cast<std::size_t>(std::lround(ms / envelope.intervalMs)); };
  const std::size_t up = at(envelope.stepUpMs), down = at(envelope.stepDownMs);
  ASSERT_LT(down + at(500.0), db.size());

  // Before the step up the output is steady at 55 + 30 dB; the compressor
  // can at most keep that gain for the 35 dB louder tone while it attacks.
  const double lowBefore = Mean(db, up - at(100.0), up - at(10.0));
  EXPECT_NEAR(lowBefore, 85.0, 1.0);
  const double highSteady = Mean(db, down - at(200.0), down - at(10.0));
  EXPECT_NEAR(highSteady, 100.0, 2.0);
  const double attackPeak = *std::max_element(db.begin() + up - at(10.0), db.begin() + down);
  EXPECT_LE(attackPeak, lowBefore + (StepHighDbSpl - StepLowDbSpl) + 0.5);
  EXPECT_GT(attackPeak, highSteady + 10.0) << "the attack shows";
  // After the step down the gain recovers from below: the output falls from
  // its steady high level, then rises to its steady low level and never
  // above it once the ramp and the envelope's window have passed the step.
  const double lowAfter = Mean(db, db.size() - at(200.0), db.size());
  EXPECT_NEAR(lowAfter, 85.0, 1.0);
  const std::size_t passed = at(500.0 * (StepRampPeriods + EnvelopePeriods) / StepFrequencyHz) + 1;
  EXPECT_LE(*std::max_element(db.begin() + down - at(10.0), db.end()), highSteady + 0.5);
  EXPECT_LE(*std::max_element(db.begin() + down + passed, db.end()), lowAfter + 0.5);
}

}  // namespace

}  // namespace varnholt::testbox::test
