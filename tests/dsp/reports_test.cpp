// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/reports.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "errors/operation_error.h"

namespace varnholt {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
const std::string Gap(9, ' ');

// A reply of W words with the given values at 1-based positions, zeros elsewhere.
Reply MakeReply(std::int32_t count, const std::map<int, float>& values) {
  Reply reply;
  reply.count = count;
  for (const auto& [position, value] : values) reply.words[static_cast<std::size_t>(position - 1)] = std::bit_cast<std::uint32_t>(value);
  return reply;
}

std::string Line(const std::string& first, const std::string& second) { return first + Gap + second + "\r"; }

std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = report.find('\r', start)) != std::string::npos; start = end + 1) {
    lines.push_back(report.substr(start, end - start));
  }
  EXPECT_EQ(start, report.size()) << "text after the last CR";
  return lines;
}

TEST(BlockLength, RoundsHalvesToEven) {
  const struct {
    std::int32_t words;
    int divisor;
    std::int32_t n;
  } cases[] = {{64, 4, 16}, {6, 4, 2},  {10, 4, 2},  {14, 4, 4},  {66, 4, 16}, {70, 4, 18}, {0, 4, 0},
               {1, 4, 0},   {2, 4, 0},  {-6, 4, -2}, {3, 2, 2},   {5, 2, 2},   {1, 2, 0},   {-3, 2, -2},
               {INT_MAX, 4, 536870912}, {INT_MIN, 2, INT_MIN / 2}};
  for (const auto& c : cases) EXPECT_EQ(BlockLength(c.words, c.divisor), c.n) << c.words << " / " << c.divisor;
}

TEST(GainReport, PrintsBothBlockPairsUnderTheirHeadings) {
  const Reply reply = MakeReply(8, {{1, 2.0f}, {2, 0.0f}, {3, 0.5f}, {4, 1.0f},
                                    {5, 0.99999f}, {6, -Inf}, {7, Inf}, {8, std::ldexp(1.0f, -120)}});
  EXPECT_EQ(GainReport(reply),
            "HIGH VALUES: \r" +
                Line("  1:  6.02dB = X   2.0000", "  1:  -6.02dB = X   0.5000") +
                Line("  2:  Error   dB = X   0.0000", "  2:  0.00dB = X   1.0000") +
                "LOW VALUES: \r" +
                Line("  1:  -0.00dB = X   1.0000", "  1:  +InfdB = X     +Inf") +
                Line("  2:  Error   dB = X     -Inf", "  2:  -722.47dB = X  7.5E-0037"));
}

TEST(GainReport, WorkedExampleOfSixtyFourWords) {
  const Reply reply = MakeReply(64, {{1, 2.0f}, {17, 0.5f}, {33, -4.0f}, {64, 1.0e-5f}});
  const auto zero = [](int i) {
    const std::string index = (i < 10 ? "  " : " ") + std::to_string(i);
    return index + ":  Error   dB = X   0.0000";
  };
  std::string expected = "HIGH VALUES: \r" + Line("  1:  6.02dB = X   2.0000", "  1:  -6.02dB = X   0.5000");
  for (int i = 2; i <= 16; ++i) expected += Line(zero(i), zero(i));
  expected += "LOW VALUES: \r" + Line("  1:  Error   dB = X  -4.0000", zero(1));
  for (int i = 2; i <= 15; ++i) expected += Line(zero(i), zero(i));
  expected += Line(zero(16), " 16:  -100.00dB = X   0.0000");
  EXPECT_EQ(GainReport(reply), expected);
}

TEST(GainReport, WordCountsOffTheBlockGrid) {
  // W = 66: n = 16, words 65 and 66 are not shown, so their NaN is never used.
  EXPECT_EQ(Lines(GainReport(MakeReply(66, {{65, NaN}, {66, NaN}}))).size(), 2u + 32u);

  // W = 70: n = 18; the last lines name positions 71 and 72, which were not fetched.
  std::map<int, float> ones;
  for (int position = 1; position <= 70; ++position) ones[position] = 1.0f;
  const std::vector<std::string> lines = Lines(GainReport(MakeReply(70, ones)));
  ASSERT_EQ(lines.size(), 2u + 36u);
  EXPECT_EQ(lines[18] + "\r", Line(" 18:  0.00dB = X   1.0000", " 18:  0.00dB = X   1.0000"));  // 18 and 36
  EXPECT_EQ(lines[36] + "\r", Line(" 17:  0.00dB = X   1.0000", " 17:  Error   dB = X   0.0000"));  // 53 and 71
  EXPECT_EQ(lines[37] + "\r", Line(" 18:  0.00dB = X   1.0000", " 18:  Error   dB = X   0.0000"));  // 54 and 72
}

TEST(GainReport, PositionsPastTheBufferReadAsZeroAndIndicesWidenFrom1000) {
  Reply reply = MakeReply(10004, {});  // n = 2501, so 4n runs past the 10 000 words
  for (std::uint32_t& word : reply.words) word = std::bit_cast<std::uint32_t>(1.0f);
  const std::vector<std::string> lines = Lines(GainReport(reply));
  ASSERT_EQ(lines.size(), 2u + 2u * 2501u);
  EXPECT_EQ(lines[999], "999:  0.00dB = X   1.0000" + Gap + "999:  0.00dB = X   1.0000");
  EXPECT_EQ(lines[1000], "1000:  0.00dB = X   1.0000" + Gap + "1000:  0.00dB = X   1.0000");
  EXPECT_EQ(lines.back(), "2501:  0.00dB = X   1.0000" + Gap + "2501:  Error   dB = X   0.0000");
}

TEST(EmptyReports, NoLinesForBlockLengthsOfZeroOrLess) {
  for (const std::int32_t count : {0, 1, -1, -6, INT_MIN}) {
    const Reply reply = MakeReply(count, {{1, NaN}});
    EXPECT_EQ(GainReport(reply), "HIGH VALUES: \rLOW VALUES: \r") << count;
    EXPECT_EQ(TxInUseReport(reply, 24000.0), "") << count;
    EXPECT_EQ(KneeReport(reply), "") << count;
    EXPECT_EQ(InputMagnitudeReport(reply, 24000.0, 100), "") << count;
  }
}

TEST(TxInUseReport, FrequencyGainLinesWithHalvesRoundedUp) {
  const Reply reply = MakeReply(16, {{1, 2.0f}, {9, 0.5f}, {16, 12.0f}});
  const char* frequencies[] = {"  188", "  375", "  563", "  750", "  938", " 1125", " 1313", " 1500"};
  const std::string zero = "Hz  Error   dB = X   0.0000";
  std::string expected = Line("  1:    188Hz  6.02dB = X   2.0000", "  1:    188Hz  -6.02dB = X   0.5000");
  for (int i = 2; i <= 7; ++i) {
    const std::string piece = "  " + std::to_string(i) + ":  " + frequencies[i - 1] + zero;
    expected += Line(piece, piece);
  }
  expected += Line("  8:   1500" + zero, "  8:   1500Hz  21.58dB = X  12.0000");
  EXPECT_EQ(TxInUseReport(reply, 24000.0), expected);
}

TEST(KneeReport, GainLinesOfTwoBlocksWithoutHeading) {
  const Reply reply = MakeReply(4, {{1, 100000.0f}, {2, 0.01f}, {3, -0.0f}, {4, Inf}});  // n = 2
  EXPECT_EQ(KneeReport(reply), Line("  1:  100.00dB = X 100000.0000", "  1:  Error   dB = X   0.0000") +
                                   Line("  2:  -40.00dB = X   0.0100", "  2:  +InfdB = X     +Inf"));
}

TEST(InputMagnitudeReport, ShowsTheFirstHalfOfTheReplyOnly) {
  // W = 8: n = 2; line 1 shows positions 1 and 3, line 2 positions 2 and 4.
  const Reply reply = MakeReply(8, {{1, 1000.0f}, {2, Inf}, {3, 0.0f}, {4, -Inf}, {5, NaN}, {8, NaN}});
  EXPECT_EQ(InputMagnitudeReport(reply, 24000.0, 100),
            Line("  1:    188Hz     60.00dB =   -40.00dB (           1000)",
                 "  1:    188Hz  Error   dB = Error   dB (              0)") +
                Line("  2:    375Hz      +InfdB =     +InfdB (           +Inf)",
                     "  2:    375Hz  Error   dB = Error   dB (           -Inf)"));
}

TEST(InputMagnitudeReport, CalibrationAndRateAreThoseGiven) {
  const Reply reply = MakeReply(4, {{1, 10.0f}, {2, 3.0e9f}});  // n = 1
  EXPECT_EQ(InputMagnitudeReport(reply, 48000.0, -7),
            Line("  1:    375Hz     20.00dB =    27.00dB (             10)",
                 "  1:    375Hz    189.54dB =   196.54dB (     3000000000)"));
}

TEST(Reports, NaNWordStopsTheReport) {
  const auto expectInvalid = [](auto&& build, const char* which) {
    try {
      build();
      ADD_FAILURE() << which << ": no OperationError";
    } catch (const OperationError& error) {
      EXPECT_EQ(std::string(error.what()), "Invalid floating point operation") << which;
    }
  };
  const Reply lastShownGain = MakeReply(8, {{8, NaN}});
  expectInvalid([&] { GainReport(lastShownGain); }, "gains");
  const Reply secondBlock = MakeReply(4, {{4, -NaN}});
  expectInvalid([&] { TxInUseReport(secondBlock, 24000.0); }, "tx in use");
  expectInvalid([&] { KneeReport(secondBlock); }, "knees");
  const Reply magnitudes = MakeReply(4, {{2, NaN}});
  expectInvalid([&] { InputMagnitudeReport(magnitudes, 24000.0, 100); }, "magnitudes");
}

TEST(AttackReleaseReport, TwoSignedWordsWithoutFinalCr) {
  const struct {
    std::uint32_t attack;
    std::uint32_t release;
    const char* text;
  } cases[] = {
      {1u, 5u, "Attack Time: 1\rRelease Time: 5"},
      {0xFFFFFFFDu, 0u, "Attack Time: -3\rRelease Time: 0"},
      {0x80000000u, 0x7FFFFFFFu, "Attack Time: -2147483648\rRelease Time: 2147483647"},
  };
  for (const auto& c : cases) {
    Reply reply;
    reply.count = 0;  // not used
    reply.words[0] = c.attack;
    reply.words[1] = c.release;
    EXPECT_EQ(AttackReleaseReport(reply), c.text);
  }
}

}  // namespace
}  // namespace varnholt
