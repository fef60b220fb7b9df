// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/compressor_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <random>
#include <string_view>

#include "board/engine/level_scale.h"
#include "board/engine/sqrt_hann_window.h"
#include "board/engine/static_band_gain.h"
#include "tests/board/board_test_support.h"

namespace varnholt::board {
namespace {

using testing::Bits;
using testing::Db;
using testing::Factor;
using testing::Setting;
using testing::Tone;
using testing::Value;
using testing::Words;

struct GainCase {
  const char* name;
  double x, gL, gH, K, expected;
};

TEST(StaticBandGain, FollowsLowGainThenHoldsAtKneeThenHighGain) {
  const GainCase cases[] = {
      {"silent band takes the low gain", 0.0, 2.0, 0.5, 100.0, 2.0},
      {"below the knee", 10.0, 2.0, 0.5, 100.0, 2.0},
      {"low gain reaches the knee exactly", 50.0, 2.0, 0.5, 100.0, 2.0},
      {"just past the knee holds at it", 51.0, 2.0, 0.5, 100.0, 100.0 / 51.0},
      {"held at the knee", 100.0, 2.0, 0.5, 100.0, 1.0},
      {"high gain takes over once it carries past", 1000.0, 2.0, 0.5, 100.0, 0.5},
      {"high gain above the low gain applies at once", 200.0, 1.0, 4.0, 100.0, 4.0},
      {"zero knee gives the high gain", 1.0, 1.0, 0.25, 0.0, 0.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(StaticBandGain(c.x, c.gL, c.gH, c.K), c.expected) << c.name;
  }
}

// Runs a tone through the engine and reads replies.
class EngineWithTone : public ::testing::Test {
 protected:
  // Processes `blocks` blocks of the tone in the left ear and silence in the
  // right; returns the left output.
  std::vector<float> Run(Tone& tone, int blocks) {
    std::vector<float> out;
    std::array<float, BlockSize> silence{}, left{}, right{};
    for (int i = 0; i < blocks; ++i) {
      const auto in = tone.Next();
      engine.ProcessBlock(in.data(), silence.data(), left.data(), right.data());
      out.insert(out.end(), left.begin(), left.end());
    }
    return out;
  }
  float GainInUse(int ear, int bin) const { return Value(engine.Reply(CmdReadTxInUse)[ear * BinCount + bin - 1]); }
  double InputDb(int ear, int bin) const { return Db(Value(engine.Reply(CmdReadInputMagnitudes)[ear * BinCount + bin - 1])); }
  double OutputDb(int ear, int bin) const { return Db(Value(engine.Reply(CmdReadInputMagnitudes)[(2 + ear) * BinCount + bin - 1])); }

  CompressorEngine engine;
};

TEST_F(EngineWithTone, ToneAtBinCentreReadsItsLevelPlusOffset) {
  const struct {
    double dbSpl;
    int bin;
  } cases[] = {{65.0, 5}, {40.0, 20}, {90.0, 37}, {110.0, 60}, {0.0, 12}};
  for (const auto& c : cases) {
    engine = CompressorEngine();
    Tone tone(c.bin, c.dbSpl);
    Run(tone, 4);
    EXPECT_NEAR(InputDb(0, c.bin) - LevelOffsetDb, c.dbSpl, 0.5) << "bin " << c.bin;
    EXPECT_LT(InputDb(0, c.bin + 2), InputDb(0, c.bin) - 20.0);
  }
}

TEST_F(EngineWithTone, BandGainFollowsTheRuleForToneLevels) {
  // Low gain +20 dB, high gain 0 dB, knee at 80 dB SPL.
  const struct {
    const char* name;
    double inDbSpl, gainDb;
  } cases[] = {
      {"below the knee: low gain", 50.0, 20.0},
      {"low gain would pass the knee: output held at 80", 70.0, 10.0},
      {"high gain alone carries past the knee", 95.0, 0.0},
  };
  for (const auto& c : cases) {
    engine = CompressorEngine();
    engine.Program(Words({.highDb = 0.0, .lowDb = 20.0, .kneeDbSpl = 80.0}));
    Tone tone(10, c.inDbSpl);
    const auto out = Run(tone, 40);
    EXPECT_NEAR(Db(GainInUse(0, 10)), c.gainDb, 0.1) << c.name;
    EXPECT_NEAR(OutputDb(0, 10) - LevelOffsetDb, c.inDbSpl + c.gainDb, 0.5) << c.name;
    // The sound itself carries the gain; the window's leakage into the
    // neighbouring bands takes their own (higher) gains and adds a little.
    const std::vector<float> settled(out.end() - 20 * BlockSize, out.end());
    EXPECT_NEAR(testing::RmsDb(settled), Db(SineAmplitude(c.inDbSpl + c.gainDb) / std::sqrt(2.0)), 0.3) << c.name;
    EXPECT_NEAR(Db(GainInUse(1, 10)), 20.0, 1e-4) << "the silent right ear keeps its low gain";
  }
}

TEST_F(EngineWithTone, AttackAndReleaseAreOnePoleTimeConstantsInBlocks) {
  // Level-independent targets (equal low and high gains) isolate the smoothing.
  Tone tone(10, 60.0);
  engine.Program(Words({.highDb = Db(0.5), .lowDb = Db(0.5), .attack = 10, .release = 20}));
  Run(tone, 10);
  EXPECT_NEAR(GainInUse(0, 10), 0.5 + 0.5 * std::exp(-1.0), 1e-5) << "attack after 10 blocks";
  Run(tone, 90);
  const double start = GainInUse(0, 10);
  engine.Program(Words({.highDb = 0.0, .lowDb = 0.0, .attack = 10, .release = 20}));
  Run(tone, 20);
  EXPECT_NEAR(GainInUse(0, 10), 1.0 - (1.0 - start) * std::exp(-1.0), 1e-5) << "release after 20 blocks";
}

TEST_F(EngineWithTone, TimeOfZeroOrLessIsImmediate) {
  Tone tone(10, 60.0);
  for (std::int32_t time : {0, -3, INT32_MIN}) {
    engine.Program(Words({.highDb = -12.0, .lowDb = -12.0, .attack = time, .release = time}));
    Run(tone, 1);
    EXPECT_FLOAT_EQ(GainInUse(0, 10), Factor(-12.0)) << time;
    engine.Program(Words({.highDb = 6.0, .lowDb = 6.0, .attack = time, .release = time}));
    Run(tone, 1);
    EXPECT_FLOAT_EQ(GainInUse(0, 10), Factor(6.0)) << time;
  }
}

std::vector<float> Noise(int samples, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<float> noise(samples);
  for (auto& s : noise) s = uniform(random);
  return noise;
}

// Processes the two inputs block by block; returns both outputs.
std::array<std::vector<float>, 2> Process(CompressorEngine& engine, const std::vector<float>& left,
                                          const std::vector<float>& right) {
  std::array<std::vector<float>, 2> out{std::vector<float>(left.size()), std::vector<float>(right.size())};
  for (std::size_t i = 0; i + BlockSize <= left.size(); i += BlockSize) {
    engine.ProcessBlock(&left[i], &right[i], &out[0][i], &out[1][i]);
  }
  return out;
}

TEST(CompressorEngine, UnityReproducesBothInputsAfterTheFixedDelay) {
  const int blocks = 50;
  const auto left = Noise(blocks * BlockSize, 1), right = Noise(blocks * BlockSize, 2);
  const auto compressing = Words({.highDb = -10.0, .lowDb = 10.0, .kneeDbSpl = 50.0});
  for (const char* start : {"unprogrammed", "unity after programming", "unprogrammed, in place"}) {
    CompressorEngine engine;
    std::array<std::vector<float>, 2> out;
    if (std::string_view(start) == "unity after programming") {
      engine.Program(compressing);
      engine.UnityGain();
    }
    if (std::string_view(start) == "unprogrammed, in place") {
      out = {left, right};
      for (int i = 0; i < blocks * BlockSize; i += BlockSize) {
        engine.ProcessBlock(&out[0][i], &out[1][i], &out[0][i], &out[1][i]);
      }
    } else {
      out = Process(engine, left, right);
    }
    const int delay = engine.LatencySamples();
    ASSERT_GE(delay, 0);
    ASSERT_LT(delay, BlockSize);
    for (int n = delay; n < blocks * BlockSize; ++n) {
      ASSERT_NEAR(out[0][n], left[n - delay], 1e-5) << "left sample " << n << ", " << start;
      ASSERT_NEAR(out[1][n], right[n - delay], 1e-5) << "right sample " << n << ", " << start;
    }
  }
}

TEST(CompressorEngine, StretchesOfAnySizeGiveTheSameSoundAndGainsAsWholeBlocks) {
  const int blocks = 40;
  const auto left = Noise(blocks * BlockSize, 5), right = Noise(blocks * BlockSize, 6);
  const auto words = Words({.highDb = -10.0, .lowDb = 10.0, .kneeDbSpl = 80.0, .attack = 2, .release = 4});
  CompressorEngine whole;
  whole.Program(words);
  const auto expected = Process(whole, left, right);
  for (const int stretch : {1, 31, 32, 64, 100, 128, 300}) {
    CompressorEngine engine;
    engine.Program(words);
    std::array<std::vector<float>, 2> out{std::vector<float>(left.size()), std::vector<float>(right.size())};
    int completed = 0;
    for (std::size_t at = 0; at < left.size(); at += stretch) {
      const int count = static_cast<int>(std::min<std::size_t>(stretch, left.size() - at));
      completed += engine.Process(&left[at], &right[at], &out[0][at], &out[1][at], count);
    }
    EXPECT_EQ(completed, blocks) << stretch;
    EXPECT_EQ(out, expected) << stretch;
    EXPECT_EQ(engine.Reply(CmdReadTxInUse), whole.Reply(CmdReadTxInUse)) << stretch;
    EXPECT_EQ(engine.Reply(CmdReadInputMagnitudes), whole.Reply(CmdReadInputMagnitudes)) << stretch;
  }
}

TEST(CompressorEngine, MuteSilencesBothEarsUntilTheNextProgram) {
  CompressorEngine engine;
  const auto noise = Noise(10 * BlockSize, 3);
  Process(engine, noise, noise);
  engine.Mute();
  auto out = Process(engine, noise, noise);
  // The first block after the command decides the gains of 0; they take over
  // during the hop after it, and from then on nothing is heard.
  EXPECT_NE(out[0][BlockSize - 1], 0.0f);
  for (int n = BlockSize + HopSize; n < 10 * BlockSize; ++n) ASSERT_EQ(out[0][n], 0.0f) << n;
  for (int n = BlockSize + HopSize; n < 10 * BlockSize; ++n) ASSERT_EQ(out[1][n], 0.0f) << n;
  for (std::uint32_t w : engine.Reply(CmdReadTxInUse)) ASSERT_EQ(Value(w), 0.0f);
  engine.UnityGain();
  engine.Mute();
  Process(engine, noise, noise);
  EXPECT_EQ(Value(engine.Reply(CmdReadTxInUse)[0]), 0.0f) << "the later command wins";

  engine.Program(Words({.highDb = 6.0, .lowDb = 6.0}));
  out = Process(engine, noise, noise);
  for (std::uint32_t w : engine.Reply(CmdReadTxInUse)) ASSERT_FLOAT_EQ(Value(w), Factor(6.0));
  EXPECT_NE(out[0].back(), 0.0f);
}

TEST(CompressorEngine, NonFiniteGainsSilenceTheirBandInsteadOfSpreading) {
  CompressorEngine engine;
  auto words = Words({});
  for (const GainRow row : BothGainRows) {
    words[GainWord(Ear::Left, row, 2)] = Bits(std::numeric_limits<float>::quiet_NaN());  // band 3
  }
  engine.Program(words);
  const auto noise = Noise(10 * BlockSize, 4);
  const auto out = Process(engine, noise, noise);
  for (float s : out[0]) ASSERT_TRUE(std::isfinite(s));
  const auto gains = engine.Reply(CmdReadTxInUse);
  EXPECT_EQ(Value(gains[9]), 0.0f);
  EXPECT_EQ(Value(gains[0]), 1.0f);
}

TEST(CompressorEngine, ReplyLayouts) {
  CompressorEngine engine;
  // Unprogrammed: gains 1, knees high, immediate times.
  for (std::uint32_t w : engine.Reply(CmdReadGains)) EXPECT_EQ(Value(w), 1.0f);
  for (std::uint32_t w : engine.Reply(CmdReadKnees)) EXPECT_GE(Value(w), 1e10f);
  EXPECT_EQ(engine.Reply(CmdReadAttackRelease), (std::vector<std::uint32_t>{0, 0}));

  ParamBlock words{};
  for (int i = 0; i < AttackWord; ++i) words[i] = Bits(static_cast<float>(i + 1));  // word number as value
  words[AttackWord] = static_cast<std::uint32_t>(-7);
  words[ReleaseWord] = 42;
  engine.Program(words);

  const auto gains = engine.Reply(CmdReadGains);
  ASSERT_EQ(gains.size(), 64u);
  const int firstWord[] = {1, 33, 17, 49};  // left high, right high, left low, right low
  for (int block = 0; block < 4; ++block) {
    for (int b = 0; b < 16; ++b) EXPECT_EQ(Value(gains[block * 16 + b]), firstWord[block] + b) << block << "," << b;
  }
  const auto perBin = engine.Reply(CmdReadTxFunction);
  ASSERT_EQ(perBin.size(), 256u);
  for (int block = 0; block < 4; ++block) {
    for (int k = 1; k <= 64; ++k) {
      EXPECT_EQ(Value(perBin[block * 64 + k - 1]), firstWord[block] + (k - 1) / 4) << block << "," << k;
    }
  }
  const auto knees = engine.Reply(CmdReadKnees);
  ASSERT_EQ(knees.size(), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Value(knees[i]), 65 + i);
  const auto times = engine.Reply(CmdReadAttackRelease);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(static_cast<std::int32_t>(times[0]), -7);
  EXPECT_EQ(static_cast<std::int32_t>(times[1]), 42);
  EXPECT_EQ(engine.Reply(CmdReadTxInUse).size(), 128u);
  EXPECT_EQ(engine.Reply(CmdReadInputMagnitudes).size(), 256u);
  for (std::int32_t code : {0, -1, 100, 101, 102, 199, 206, 1000}) EXPECT_TRUE(engine.Reply(code).empty()) << code;

  // Into a buffer of its own: the same words at its start, the rest left
  // alone; nothing into one too short for the reply.
  std::array<std::uint32_t, 40> into{};
  into.fill(7);
  engine.ReplyInto(CmdReadKnees, into);
  EXPECT_TRUE(std::equal(knees.begin(), knees.end(), into.begin()));
  EXPECT_EQ(into[32], 7u);
  const auto before = into;
  engine.ReplyInto(CmdReadGains, into);
  EXPECT_EQ(into, before);
}

TEST(CompressorEngine, GainAndMagnitudeRepliesAreLeftThenRightInputThenOutput) {
  CompressorEngine engine;
  auto words = Words({.highDb = -6.0, .lowDb = -6.0});
  for (int b = 0; b < BandCount; ++b) {
    for (const GainRow row : BothGainRows) words[GainWord(Ear::Right, row, b)] = Bits(Factor(-12.0));
  }
  engine.Program(words);
  Tone leftTone(8, 70.0), rightTone(40, 60.0);
  std::array<float, BlockSize> outLeft{}, outRight{};
  for (int i = 0; i < 4; ++i) {
    const auto l = leftTone.Next(), r = rightTone.Next();
    engine.ProcessBlock(l.data(), r.data(), outLeft.data(), outRight.data());
  }
  const auto gains = engine.Reply(CmdReadTxInUse);
  EXPECT_NEAR(Db(Value(gains[7])), -6.0, 1e-4);
  EXPECT_NEAR(Db(Value(gains[64 + 39])), -12.0, 1e-4);
  const auto m = engine.Reply(CmdReadInputMagnitudes);
  const auto db = [&](int block, int bin) { return Db(Value(m[block * 64 + bin - 1])) - LevelOffsetDb; };
  EXPECT_NEAR(db(0, 8), 70.0, 0.5);
  EXPECT_NEAR(db(1, 40), 60.0, 0.5);
  EXPECT_LT(db(0, 40), 20.0);
  EXPECT_LT(db(1, 8), 20.0);
  EXPECT_NEAR(db(2, 8), 64.0, 0.5);
  EXPECT_NEAR(db(3, 40), 48.0, 0.5);
}

}  // namespace
}  // namespace varnholt::board
