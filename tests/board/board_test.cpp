// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/board.h"

#include <gtest/gtest.h>

#include "board/engine/level_scale.h"
#include "tests/board/board_test_support.h"

namespace varnholt::board {
namespace {

using testing::Bits;
using testing::Db;
using testing::Factor;
using testing::Setting;
using testing::TempFolder;
using testing::Value;
using testing::Words;
using testing::WriteStereoWav;

std::string ProgramText(const std::string& left, const std::string& right) {
  return "sample_rate = 24000\nblock_size = 128\nleft = " + left + "\nright = " + right + "\n";
}

class BoardTest : public ::testing::Test {
 protected:
  void Load(const std::string& left, const std::string& right) {
    ASSERT_TRUE(board.Load(folder.Write("program.OUT", ProgramText(left, right))));
  }
  std::vector<std::int32_t> Read(std::int32_t code) {
    board.Transmit(code, 0);
    std::vector<std::int32_t> words(static_cast<std::size_t>(board.ReplyBytes(code) / 4));
    board.Fetch(words.data(), static_cast<std::int32_t>(words.size()));
    return words;
  }
  // Input magnitudes in dB SPL of bins 1..64 of one ear, power-averaged over
  // `blocks` consecutive blocks.
  std::vector<double> InputSpectrum(int ear, int blocks) {
    std::vector<double> power(BinCount);
    for (int i = 0; i < blocks; ++i) {
      board.RunBlocks(1);
      const auto m = Read(CmdReadInputMagnitudes);
      for (int k = 0; k < BinCount; ++k) power[k] += std::pow(double(Value(m[ear * BinCount + k])), 2) / blocks;
    }
    for (auto& p : power) p = 10.0 * std::log10(p) - LevelOffsetDb;
    return power;
  }
  void Program(const Setting& setting) {
    const auto words = Words(setting);
    std::vector<std::int32_t> block(words.begin(), words.end());
    board.Put(block.data(), ParamBlockWords);
    board.Transmit(CmdProgram, ProgramPayloadBytes);
  }

  TempFolder folder;
  Board board;
};

// Level of a whole spectrum in dB SPL, from bin powers: a tone's power
// spreads over the window's noise bandwidth.
double TotalLevel(const std::vector<double>& binsDbSpl) {
  double power = 0.0;
  for (double db : binsDbSpl) power += std::pow(10.0, db / 10.0);
  return 10.0 * std::log10(power / 1.2337);
}

TEST_F(BoardTest, ToneAndSilenceReachTheirOwnEars) {
  Load("tone 1875 72", "silence");
  const auto left = InputSpectrum(0, 4);
  EXPECT_NEAR(left[9], 72.0, 0.5);
  const auto right = Read(CmdReadInputMagnitudes);
  for (int k = 0; k < BinCount; ++k) EXPECT_EQ(right[BinCount + k], 0) << k;
}

TEST_F(BoardTest, NoisesHaveTheirLevelAndSlope) {
  const struct {
    const char* kind;
    double slopeDb;  // from 750 Hz to 6000 Hz
  } cases[] = {{"pink_noise", -9.0}, {"speech_noise", -16.5}};
  for (const auto& c : cases) {
    Load(std::string(c.kind) + " 65", std::string(c.kind) + " 55");
    const auto left = InputSpectrum(0, 200), right = InputSpectrum(1, 200);
    EXPECT_NEAR(TotalLevel(left), 65.0, 0.5) << c.kind;
    EXPECT_NEAR(TotalLevel(right), 55.0, 0.5) << c.kind;
    const double low = (left[2] + left[3] + left[4]) / 3, high = (left[30] + left[31] + left[32]) / 3;
    EXPECT_NEAR(high - low, c.slopeDb, 1.5) << c.kind;
  }
}

TEST_F(BoardTest, WavFileLoopsEachEarsOwnChannelFromBesideTheProgram) {
  std::filesystem::create_directories(folder.path() / "sounds");
  WriteStereoWav(folder.path() / "sounds" / "two tones.wav", SampleRate, 10, 20);
  Load("wav sounds/two tones.wav", "wav " + (folder.path() / "sounds" / "two tones.wav").string());
  board.RunBlocks(50);  // past the end of the 20-block file
  const auto left = InputSpectrum(0, 1), right = InputSpectrum(1, 1);
  EXPECT_NEAR(left[9], 60.0, 0.5);
  EXPECT_NEAR(right[19], 50.0, 0.5);
  EXPECT_LT(left[19], 20.0);
  EXPECT_LT(right[9], 20.0);
}

TEST_F(BoardTest, UnusableWavLeavesTheBoardUnloaded) {
  WriteStereoWav(folder.path() / "fast.wav", 48000, 10, 20);
  folder.Write("text.wav", "not a sound file");
  for (const char* wav : {"wav fast.wav", "wav missing.wav", "wav text.wav"}) {
    EXPECT_FALSE(board.Load(folder.Write("program.OUT", ProgramText("silence", wav)))) << wav;
    EXPECT_FALSE(board.Loaded());
  }
}

TEST_F(BoardTest, ProgramNeedsTheNinetyEightWordBlockFirstAndSize392) {
  Load("silence", "silence");
  const auto words = Words({.attack = 9, .release = 11});
  std::vector<std::int32_t> block(words.begin(), words.end());
  block.resize(100);
  const struct {
    const char* name;
    std::int32_t putCount;
    bool otherCommandBetween;
    std::int32_t size;
  } refused[] = {
      {"no block", 0, false, ProgramPayloadBytes},
      {"one word short", ParamBlockWords - 1, false, ProgramPayloadBytes},
      {"one word over", ParamBlockWords + 1, false, ProgramPayloadBytes},
      {"size one byte short", ParamBlockWords, false, ProgramPayloadBytes - 1},
      {"size 0", ParamBlockWords, false, 0},
      {"another command came first", ParamBlockWords, true, ProgramPayloadBytes},
  };
  for (const auto& c : refused) {
    board.Put(block.data(), c.putCount);
    if (c.otherCommandBetween) board.Transmit(CmdReadKnees, 0);
    board.Transmit(CmdProgram, c.size);
    EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{0, 0})) << c.name;
  }
  board.Put(block.data(), ParamBlockWords);
  board.Transmit(CmdProgram, ProgramPayloadBytes);
  EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{9, 11}));
  board.Transmit(CmdProgram, ProgramPayloadBytes);
  board.Put(nullptr, ParamBlockWords);
  board.Transmit(CmdProgram, ProgramPayloadBytes);
  EXPECT_EQ(Read(CmdReadAttackRelease), (std::vector<std::int32_t>{9, 11})) << "a block is used once";
}

TEST_F(BoardTest, ReplySizesAndFetching) {
  Load("silence", "silence");
  const struct {
    std::int32_t code, bytes;
  } sizes[] = {{200, 256}, {201, 1024}, {202, 512}, {203, 128}, {204, 1024}, {205, 8}};
  for (const auto& s : sizes) {
    EXPECT_EQ(board.ReplyBytes(s.code), 0) << "nothing sent yet: " << s.code;
    board.Transmit(s.code, 0);
    EXPECT_EQ(board.ReplyBytes(s.code), s.bytes) << s.code;
  }
  for (std::int32_t code : {100, 101, 102, 206, 0, -5, 99999}) {
    board.Transmit(code, 0);
    EXPECT_EQ(board.ReplyBytes(code), 0) << code;
  }

  board.Transmit(CmdReadAttackRelease, 0);
  std::int32_t buffer[6] = {-1, -1, -1, -1, -1, -1};
  board.Fetch(buffer, 4);
  EXPECT_EQ(std::vector<std::int32_t>(buffer, buffer + 6), (std::vector<std::int32_t>{0, 0, 0, 0, -1, -1}));
  Program({.attack = 3, .release = -4});
  board.Transmit(CmdReadAttackRelease, 0);
  board.Fetch(buffer, 5);
  EXPECT_EQ(std::vector<std::int32_t>(buffer, buffer + 6), (std::vector<std::int32_t>{3, -4, 0, 0, 0, -1}))
      << "exactly count words, zeros past the reply";
  board.Fetch(buffer, 2);
  EXPECT_EQ(buffer[0], 0) << "a reply is delivered once";
  EXPECT_EQ(board.ReplyBytes(CmdReadAttackRelease), 8) << "asking the size again makes it pending again";
  board.Fetch(buffer, 2);
  EXPECT_EQ(buffer[0], 3);

  board.Transmit(CmdReadAttackRelease, 0);
  board.Transmit(CmdReadKnees, 0);
  board.ReplyBytes(CmdReadAttackRelease);
  board.Fetch(buffer, 2);
  EXPECT_EQ(buffer[1], -4) << "the size asked last picks the reply";
  board.Fetch(buffer, 0);
  board.Fetch(buffer, -3);
  board.Fetch(nullptr, 5);
}

TEST_F(BoardTest, MuteAndUnityHoldUntilTheNextProgram) {
  Load("tone 1875 70", "tone 1875 70");
  Program({.highDb = -20.0, .lowDb = -20.0});
  const auto gain = [&] { return Value(static_cast<std::uint32_t>(Read(CmdReadTxInUse)[9])); };
  board.RunBlocks(2);
  EXPECT_FLOAT_EQ(gain(), Factor(-20.0));
  board.Transmit(CmdMute, 0);
  board.RunBlocks(2);
  EXPECT_EQ(gain(), 0.0f);
  board.Transmit(CmdUnityGain, 0);
  board.RunBlocks(2);
  EXPECT_EQ(gain(), 1.0f);
  Program({.highDb = 6.0, .lowDb = 6.0});
  board.RunBlocks(2);
  EXPECT_FLOAT_EQ(gain(), Factor(6.0));
}

TEST_F(BoardTest, UnloadedBoardIgnoresEverything) {
  EXPECT_FALSE(board.Loaded());
  board.RunBlocks(3);
  board.Transmit(CmdReadAttackRelease, 0);
  EXPECT_EQ(board.ReplyBytes(CmdReadAttackRelease), 0);
  Load("silence", "silence");
  board.Transmit(CmdReadAttackRelease, 0);
  board.Unload();
  EXPECT_EQ(board.ReplyBytes(CmdReadAttackRelease), 0);
  std::int32_t buffer[2] = {7, 7};
  board.Fetch(buffer, 2);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_FALSE(board.Load(folder.Write("bad.OUT", "sample_rate = 8000\n")));
  board.Transmit(CmdReadGains, 0);
  EXPECT_EQ(board.ReplyBytes(CmdReadGains), 0);
}

}  // namespace
}  // namespace varnholt::board
