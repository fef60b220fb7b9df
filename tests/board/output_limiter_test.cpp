// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's output limits: a band held at its limit for a tone anywhere
// (between bins and bands too), at once and released with the compressor's
// release; sound below the limits untouched to the bit; the ceiling on every
// sample; the limits kept by the board through loading and programming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "board/engine/compressor_engine.h"
#include "board/engine/level_scale.h"
#include "board/engine/output_limiter.h"
#include "board/server/locked_board.h"
#include "board/sim/board.h"
#include "tests/board/board_test_support.h"

namespace varnholt::board {
namespace {

using testing::Db;
using testing::RmsDb;
using testing::Setting;
using testing::Words;

// Every band of both ears limited to `dbSpl`.
OutputLimits EveryBandAt(double dbSpl) {
  OutputLimits limits;
  for (auto& ear : limits.bandDbSpl) ear.fill(dbSpl);
  return limits;
}

// A sine of `hz` at `dbSpl` in both ears for `blocks` blocks, per block of
// the left ear's output its RMS level in dB SPL.
struct SineRun {
  std::vector<float> left;
  std::vector<double> blockDbSpl;
};
SineRun Sine(CompressorEngine& engine, double hz, const std::vector<std::pair<int, double>>& stretches) {
  SineRun run;
  std::array<float, BlockSize> in{}, left{}, right{};
  std::int64_t n = 0;
  for (const auto& [blocks, dbSpl] : stretches) {
    const double amplitude = SineAmplitude(dbSpl);
    for (int b = 0; b < blocks; ++b) {
      for (auto& s : in) s = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * n++ / SampleRate));
      engine.ProcessBlock(in.data(), in.data(), left.data(), right.data());
      run.left.insert(run.left.end(), left.begin(), left.end());
      run.blockDbSpl.push_back(RmsDb({left.begin(), left.end()}) + UnitRmsDbSpl);
    }
  }
  return run;
}

double SteadyDbSpl(const SineRun& run, int lastBlocks) {
  return RmsDb({run.left.end() - lastBlocks * BlockSize, run.left.end()}) + UnitRmsDbSpl;
}

TEST(OutputLimiter, HoldsAToneAtItsBandLimitWhereverItLies) {
  // 30 dB of gain everywhere, limit 100 dB SPL: a 120 dB SPL tone would
  // come out at 150. Bin centres, band edges (between bins 4 and 5, 32 and
  // 33), quarter bins, the test box's frequencies.
  const double binHz = double(SampleRate) / (2 * BinCount);
  for (const double hz : {2.0 * binHz, 4.0 * binHz, 4.5 * binHz, 4.25 * binHz, 32.5 * binHz, 60.75 * binHz, 800.0,
                          1600.0, 2500.0, 4000.0, 6300.0}) {
    // OSPL90's 90 dB SPL, and far past it: the band's neighbours stay
    // within reach of the filter, so its gain does not leak in.
    for (const auto& [in, most] : {std::pair{90.0, 100.6}, std::pair{120.0, 101.2}}) {
      CompressorEngine engine;
      engine.Program(Words({.highDb = 30.0, .lowDb = 30.0, .kneeDbSpl = 200.0}));
      engine.SetLimits(EveryBandAt(100.0));
      const double out = SteadyDbSpl(Sine(engine, hz, {{40, in}}), 20);
      EXPECT_LE(out, most) << hz << " Hz, " << in << " dB SPL in";
      EXPECT_GE(out, 97.5) << hz << " Hz, " << in << " dB SPL in: limited no more than the filter needs";
    }
  }
}

TEST(OutputLimiter, ActsAtOnceAndReleasesWithTheCompressor) {
  CompressorEngine engine;
  engine.Program(Words({.highDb = 20.0, .lowDb = 20.0, .kneeDbSpl = 200.0, .attack = 50, .release = 10}));
  engine.SetLimits(EveryBandAt(100.0));
  // 60 dB SPL in (80 out), then 110 (130 unlimited), then 60 again.
  const SineRun run = Sine(engine, 2000.0, {{20, 60.0}, {20, 110.0}, {60, 60.0}});
  // The block of the step passes at the old gain; the next one fades in the
  // limit, and from then on the band holds it, long before the compressor's
  // attack of 50 blocks would have come down.
  for (int b = 22; b < 40; ++b) EXPECT_LE(run.blockDbSpl[b], 100.6) << "block " << b;
  EXPECT_GE(run.blockDbSpl[39], 99.0);
  // Back down: the limit lets go with the release of 10 blocks, as the
  // compressor's gain rises (the first 20 blocks, from 0 dB at the start).
  EXPECT_LT(run.blockDbSpl[41], 55.0);
  // The share of the way covered in 4 blocks, in amplitude (both smooth the factor).
  const auto covered = [&](int from, int to) {
    const auto amplitude = [&](int b) { return std::pow(10.0, run.blockDbSpl[b] / 20.0); };
    return (amplitude(to) - amplitude(from)) / (amplitude(99) - amplitude(from));
  };
  EXPECT_NEAR(covered(41, 45), covered(0, 4), 0.05);
  EXPECT_NEAR(run.blockDbSpl[99], 80.0, 0.2);
}

TEST(OutputLimiter, TheMiddleOfABlockLowersAnOnsetBeforeTheBlocksEnd) {
  // 30 dB of gain, limit 100 dB SPL; 120 dB SPL from a block's start on
  // would come out at 150. The middle of that block reads the onset in half
  // its first frame and lowers the ear over the block's second half, so that
  // its last samples come out some 40 dB lower, before the block's end
  // decides anything (which then holds the limit).
  CompressorEngine engine;
  engine.Program(Words({.highDb = 30.0, .lowDb = 30.0, .kneeDbSpl = 200.0}));
  engine.SetLimits(EveryBandAt(100.0));
  const SineRun run = Sine(engine, 2000.0, {{20, 60.0}, {1, 120.0}});
  float last = 0.0f;  // a 2000 Hz sine's peak comes once in 12 samples
  for (int i = 1; i <= 12; ++i) last = std::max(last, std::abs(run.left[run.left.size() - i]));
  EXPECT_LE(last, static_cast<float>(SineAmplitude(112.0)));
  EXPECT_GE(last, static_cast<float>(SineAmplitude(97.5)));
}

TEST(OutputLimiter, ANewLimitHoldsASettledSoundAsIfItHadBeenSetFirst) {
  // A tone of 11 periods a block, every block the same, whose gains and
  // shares settle to the bit: a limit lowered under it, and one raised
  // again, hold it from the next blocks on where they would have from the
  // start.
  const double hz = 11.0 * SampleRate / BlockSize;
  const auto engine = [](double limitDbSpl) {
    CompressorEngine made;
    made.Program(Words({.highDb = 20.0, .lowDb = 20.0, .kneeDbSpl = 200.0, .attack = 1, .release = 5}));
    made.SetLimits(EveryBandAt(limitDbSpl));
    return made;
  };
  const auto settled = [&](double limitDbSpl) {
    CompressorEngine fresh = engine(limitDbSpl);
    return SteadyDbSpl(Sine(fresh, hz, {{40, 110.0}}), 10);
  };
  CompressorEngine changed = engine(100.0);
  Sine(changed, hz, {{40, 110.0}});
  changed.SetLimits(EveryBandAt(90.0));
  const SineRun lowered = Sine(changed, hz, {{40, 110.0}});
  const double held = settled(90.0);
  for (int b = 2; b < 40; ++b) EXPECT_NEAR(lowered.blockDbSpl[b], held, 0.05) << "block " << b;
  changed.SetLimits(EveryBandAt(95.0));
  EXPECT_NEAR(SteadyDbSpl(Sine(changed, hz, {{40, 110.0}}), 10), settled(95.0), 0.05);
}

TEST(OutputLimiter, ANewLimitActsOnTheVeryOutputItsShareWasMadeFor) {
  // A band held at its limit keeps the share it was given while its output
  // stays as it was; a new limit decides that share anew all the same.
  const auto decided = [](const std::vector<double>& limitsDbSpl) {
    OutputLimiter limiter;
    limiter.SetRelease(5);
    std::array<double, BandCount> gains{}, applied{};
    gains.fill(2.0);
    OutputLimiter::FramePower power{};
    power.fill(1e30);
    for (const double dbSpl : limitsDbSpl) {
      limiter.Set(EveryBandAt(dbSpl));
      for (int block = 0; block < 3; ++block) limiter.BandGains(0, gains, power, applied);
    }
    return applied;
  };
  EXPECT_EQ(decided({90.0, 80.0}), decided({80.0}));
  EXPECT_LT(decided({80.0})[0], decided({90.0})[0]);
}

TEST(OutputLimiter, SoundBelowTheLimitsIsUntouched) {
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, static_cast<float>(SineAmplitude(70.0) / std::numbers::sqrt2));
  std::vector<float> input(200 * BlockSize);
  for (auto& s : input) s = noise(random);
  const auto output = [&](const OutputLimits& limits) {
    CompressorEngine engine;
    engine.Program(Words({.highDb = 5.0, .lowDb = 20.0, .kneeDbSpl = 80.0, .attack = 2, .release = 20}));
    engine.SetLimits(limits);
    std::vector<float> left(input.size()), right(input.size());
    engine.Process(input.data(), input.data(), left.data(), right.data(), static_cast<int>(input.size()));
    return std::make_pair(left, engine.Reply(CmdReadTxInUse));
  };
  // Each band far below 110 dB SPL; and, at its loudest, just below 85,
  // which the bins of a block together pass, so that nearly every block is
  // decided in full rather than passed on a bound of their whole power.
  const auto unlimited = output(OutputLimits::None());
  EXPECT_EQ(output(EveryBandAt(110.0)), unlimited);
  EXPECT_EQ(output(EveryBandAt(85.0)), unlimited);
  EXPECT_EQ(output(OutputLimits{}), unlimited);
}

TEST(OutputLimiter, NoSamplePassesTheCeiling) {
  CompressorEngine engine;
  engine.UnityGain();
  OutputLimits limits;
  limits.ceilingDbSpl = {90.0, 120.0};
  engine.SetLimits(limits);
  // A square wave of full scale (100 dB SPL of sample RMS) and a louder one.
  std::vector<float> square(50 * BlockSize), left(square.size()), right(square.size());
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 40) % 2 == 0 ? 1.0f : -1.0f;
  std::vector<float> loud = square;
  for (auto& s : loud) s *= 100.0f;  // 140 dB SPL
  engine.Process(square.data(), loud.data(), left.data(), right.data(), static_cast<int>(square.size()));
  const auto peak = [](const std::vector<float>& samples) {
    float most = 0.0f;
    for (float s : samples) most = std::max(most, std::abs(s));
    return most;
  };
  EXPECT_LE(peak(left), static_cast<float>(SineAmplitude(90.0)));
  EXPECT_LE(peak(right), static_cast<float>(SineAmplitude(120.0)));
  EXPECT_GT(RmsDb(left) + UnitRmsDbSpl, 85.0);  // held, not silenced
  EXPECT_EQ(engine.LatencySamples(), 0);

  // Compressed noise, whose filter changes every block: the ceiling holds
  // the blends of two filters during each change too.
  CompressorEngine compressing;
  compressing.Program(Words({.highDb = 5.0, .lowDb = 20.0, .kneeDbSpl = 80.0, .attack = 1, .release = 2}));
  limits.ceilingDbSpl = {85.0, 85.0};
  compressing.SetLimits(limits);
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, static_cast<float>(SineAmplitude(75.0) / std::numbers::sqrt2));
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = noise(random) * (i / 1000 % 2 == 0 ? 1.0f : 0.2f);
  compressing.Process(square.data(), square.data(), left.data(), right.data(), static_cast<int>(square.size()));
  EXPECT_LE(peak(left), static_cast<float>(SineAmplitude(85.0)));
  EXPECT_GT(peak(left), 0.9f * static_cast<float>(SineAmplitude(85.0)));  // reached, so held
}

TEST(OutputLimiter, TheBoardKeepsItsLimitsThroughLoadingAndProgramming) {
  const OutputLimits limits = EveryBandAt(95.0);
  server::LockedBoard locked;
  locked.SetLimits(limits);
  ASSERT_TRUE(locked.Load(VARNHOLT_DEFAULT_PROGRAM_FILE));
  locked.WithBoard([&](Board& board) {
    board.Program(Words({.highDb = 10.0, .lowDb = 10.0}));
    board.Mute();
    board.UnityGain();
    EXPECT_EQ(board.Limits(), limits);
    EXPECT_EQ(board.Engine()->Limits(), limits);
    return 0;
  });
  locked.Unload();
  ASSERT_TRUE(locked.Load(VARNHOLT_DEFAULT_PROGRAM_FILE));
  locked.WithBoard([&](Board& board) {
    EXPECT_EQ(board.Engine()->Limits(), limits);
    return 0;
  });
  EXPECT_EQ(locked.CeilingPeaks()[0], static_cast<float>(SineAmplitude(DefaultCeilingDbSpl)));
  EXPECT_EQ(Board().Limits(), OutputLimits{});
}

}  // namespace
}  // namespace varnholt::board
