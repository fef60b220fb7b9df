// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/param_block.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "errors/operation_error.h"
#include "dsp/program_compressor.h"
#include "tests/support/recording_port.h"

namespace varnholt {
namespace {

// Word positions are written out as numbers on purpose (index i is word i + 1):
// the layout is the DSP program's, fixed outside this program, so a change to
// it shows here.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

void FillRow(EarTable& table, Row row, const std::string& text) {
  for (int band = 1; band <= BandCount; ++band) table.SetCell(band, row, text);
}

// Expects `what` to raise OperationError with exactly this message.
template <typename Action>
void ExpectOperationError(Action&& what, const std::string& message) {
  try {
    what();
    ADD_FAILURE() << "no OperationError";
  } catch (const OperationError& error) {
    EXPECT_EQ(std::string(error.what()), message);
  }
}

class ParamBlockTest : public ::testing::Test {
 protected:
  EarTable left_;
  EarTable right_;
};

TEST_F(ParamBlockTest, StartUpTablesGiveUnityGainsAndKneesAtTheCalibration) {
  const ParamBlock block = BuildParamBlock(left_, right_, "1", "5", 100);
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(block[i], Bits(1.0f)) << "word " << i + 1;
  for (std::size_t i = 64; i < 96; ++i) EXPECT_EQ(block[i], Bits(100000.0f)) << "word " << i + 1;
  EXPECT_EQ(block[96], 1u);
  EXPECT_EQ(block[97], 5u);
}

TEST_F(ParamBlockTest, WordsFollowEarRowAndBandOrder) {
  for (int band = 1; band <= BandCount; ++band) {
    left_.SetCell(band, HighGainRow, std::to_string(band));       // words 1..16
    left_.SetCell(band, LowGainRow, std::to_string(20 + band));   // 17..32
    right_.SetCell(band, HighGainRow, std::to_string(40 + band));  // 33..48
    right_.SetCell(band, LowGainRow, std::to_string(60 + band));   // 49..64
    left_.SetCell(band, KneeRow, std::to_string(80 + band));       // 65..80
    right_.SetCell(band, KneeRow, std::to_string(100 + band));     // 81..96
  }
  // Rows that are not sent.
  FillRow(left_, MaxOutputRow, "500");
  FillRow(right_, HighRatioRow, "2.00");
  const ParamBlock block = BuildParamBlock(left_, right_, "-3", "0", -10);
  const int offsets[] = {0, 20, 40, 60, 70, 90};  // knees are read with the calibration of -10
  for (int group = 0; group < 6; ++group) {
    for (int band = 1; band <= BandCount; ++band) {
      const std::size_t word = static_cast<std::size_t>(group * BandCount + band - 1);
      const double level = offsets[group] + band;
      EXPECT_EQ(block[word], Bits(static_cast<float>(std::pow(10.0, level / 20.0)))) << "word " << word + 1;
    }
  }
  EXPECT_EQ(block[96], static_cast<std::uint32_t>(-3));
  EXPECT_EQ(block[97], 0u);
}

TEST_F(ParamBlockTest, GainFactorsBelowOneTenthAreSentAsZero) {
  struct Case {
    const char* gain;
    std::uint32_t word;
  };
  const Case cases[] = {
      {"0", Bits(1.0f)}, {"20", Bits(10.0f)}, {"-20", 0x3DCCCCCDu}, {"-21", 0u}, {"-400", 0u}, {"", Bits(1.0f)},
      {"12dB", Bits(static_cast<float>(std::pow(10.0, 0.6)))},
  };
  for (const Case& c : cases) {
    left_.SetCell(7, LowGainRow, c.gain);
    EXPECT_EQ(BuildParamBlock(left_, right_, "1", "5", 100)[16 + 6], c.word) << '"' << c.gain << '"';
  }
}

TEST_F(ParamBlockTest, KneeFactorsHaveNoLowerLimit) {
  left_.SetCell(1, KneeRow, "-40");
  right_.SetCell(16, KneeRow, "-60");
  const ParamBlock block = BuildParamBlock(left_, right_, "1", "5", 0);
  EXPECT_EQ(block[64], Bits(0.01f));
  EXPECT_EQ(block[95], Bits(0.001f));
  right_.SetCell(16, KneeRow, std::to_string(INT_MIN));
  EXPECT_EQ(BuildParamBlock(left_, right_, "1", "5", INT_MIN)[95], 0u);  // sum below the int range
}

TEST_F(ParamBlockTest, AttackAndReleaseAreReadByTheIntegerRuleIgnoringValidity) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {{"12a", 12}, {"", 0}, {"-7", -7}, {"$1F", 31}, {" 8", 8}, {"x", 0}};
  for (const auto& c : cases) {
    const ParamBlock block = BuildParamBlock(left_, right_, c.text, c.text, 100);
    EXPECT_EQ(block[96], static_cast<std::uint32_t>(c.value)) << '"' << c.text << '"';
    EXPECT_EQ(block[97], static_cast<std::uint32_t>(c.value)) << '"' << c.text << '"';
  }
}

TEST_F(ParamBlockTest, LevelsFrom771DecibelsOverflow) {
  EXPECT_EQ(LevelFactor(770), static_cast<float>(std::pow(10.0, 38.5)));
  EXPECT_TRUE(std::isfinite(LevelFactor(770)));
  ExpectOperationError([] { LevelFactor(771); }, "Floating point overflow");
  ExpectOperationError([] { LevelFactor(std::int64_t{INT_MAX} * 2); }, "Floating point overflow");

  right_.SetCell(9, HighGainRow, "770");
  EXPECT_NO_THROW(BuildParamBlock(left_, right_, "1", "5", 100));
  right_.SetCell(9, HighGainRow, "771");
  ExpectOperationError([&] { BuildParamBlock(left_, right_, "1", "5", 100); }, "Floating point overflow");
}

TEST_F(ParamBlockTest, KneeLevelOverflowsWhenCellPlusCalibrationReaches771) {
  left_.SetCell(4, KneeRow, "670");
  EXPECT_NO_THROW(BuildParamBlock(left_, right_, "1", "5", 100));
  ExpectOperationError([&] { BuildParamBlock(left_, right_, "1", "5", 101); }, "Floating point overflow");
  // The sum is taken wide, so it cannot wrap round to a small level.
  left_.SetCell(4, KneeRow, std::to_string(INT_MAX));
  ExpectOperationError([&] { BuildParamBlock(left_, right_, "1", "5", INT_MAX); }, "Floating point overflow");
}

class ProgramCompressorTest : public ParamBlockTest {
 protected:
  recording::RecordingPort dsp_;
  DspLink link_{dsp_, dsp_.Sleep()};
};

TEST_F(ProgramCompressorTest, SendsTheBuiltBlockWithTheProgramExchange) {
  left_.SetCell(2, HighGainRow, "20");
  ProgramCompressor(link_, left_, right_, "3", "9", 100);
  ASSERT_EQ(dsp_.CallTexts(), (std::vector<std::string>{"Put(98)", "Tx(100,392)", "Sleep(100)"}));
  const ParamBlock expected = BuildParamBlock(left_, right_, "3", "9", 100);
  EXPECT_EQ(dsp_.Calls()[0].words, std::vector<std::uint32_t>(expected.begin(), expected.end()));
}

TEST_F(ProgramCompressorTest, OverflowSendsNothing) {
  right_.SetCell(16, KneeRow, "671");  // the last level word
  ExpectOperationError([&] { ProgramCompressor(link_, left_, right_, "1", "5", 100); }, "Floating point overflow");
  EXPECT_TRUE(dsp_.Calls().empty());
}

}  // namespace
}  // namespace varnholt
