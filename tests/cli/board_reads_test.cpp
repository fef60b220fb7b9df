// SPDX-License-Identifier: GPL-3.0-or-later
// The replies of the board's reads as text, CSV and JSON: block cutting,
// values the report cannot show as a level, and the attack and release words.
#include "cli/board_reads.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "errors/operation_error.h"

namespace varnholt::cli {
namespace {

const ReportInputs StartInputs{24000.0, 100};

Reply ReplyOf(std::int32_t count, std::vector<float> values) {
  Reply reply;
  reply.count = count;
  for (std::size_t i = 0; i < values.size(); ++i) reply.words[i] = std::bit_cast<std::uint32_t>(values[i]);
  return reply;
}

const BoardRead& Read(std::string_view name) {
  const BoardRead* read = FindBoardRead(name);
  if (read == nullptr) throw std::logic_error("no read " + std::string(name));
  return *read;
}

TEST(BoardReads, NumbersFollowTheReportsBlocksAndItsErrorValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* read;
    Reply reply;
    const char* csv;
    const char* json;
  } cases[] = {
      // W = 8 gives blocks of 2; the input levels lose the calibration; zero,
      // negative and infinite words have no level.
      {"inputs", ReplyOf(8, {1000.0f, 0.0f, -1.0f, inf, 5.0f, 5.0f, 5.0f, 5.0f}),
       "bin,frequency_hz,left_input_db,right_input_db\n1,187.5,-40,\n2,375,,\n",
       R"({"frequency_hz":[187.5,375.0],"left":{"input_db":[-40.0,null]},"right":{"input_db":[null,null]}})"},
      // W = 6: 1.5 rounds to an even 2 (the fifth and sixth words are not shown).
      {"gains", ReplyOf(6, {2.0f, 1.0f, 0.5f, 1.0f, 10.0f, 1.0f, 1.0f, 1.0f}),
       "band,left_high_db,right_high_db,left_low_db,right_low_db\n1,6.02,-6.02,20,0\n2,0,0,0,0\n",
       R"({"left":{"high_db":[6.02,0.0],"low_db":[20.0,0.0]},"right":{"high_db":[-6.02,0.0],"low_db":[0.0,0.0]}})"},
      // No words: a header alone, empty lists.
      {"knees", ReplyOf(0, {}), "band,left_knee_db,right_knee_db\n",
       R"({"left":{"knee_db":[]},"right":{"knee_db":[]}})"},
      // Attack and release are signed words, not factors.
      {"attack-release", ReplyOf(2, {std::bit_cast<float>(-3), std::bit_cast<float>(5)}), "attack,release\n-3,5\n",
       R"({"attack":-3,"release":5})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadCsv(Read(c.read), c.reply, StartInputs), c.csv) << c.read;
    EXPECT_EQ(ReadJson(Read(c.read), c.reply, StartInputs), std::string(c.json) + "\n") << c.read;
  }
}

TEST(BoardReads, ANotANumberWordFailsAsTheReportDoes) {
  const Reply reply = ReplyOf(4, {1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f});
  for (const char* name : {"tx-in-use", "knees"}) {
    EXPECT_THROW(ReadText(Read(name), reply, StartInputs), OperationError) << name;
    EXPECT_THROW(ReadCsv(Read(name), reply, StartInputs), OperationError) << name;
    EXPECT_THROW(ReadJson(Read(name), reply, StartInputs), OperationError) << name;
  }
}

TEST(BoardReads, TextIsTheReportWithLineFeeds) {
  const Reply times = ReplyOf(2, {std::bit_cast<float>(1), std::bit_cast<float>(5)});
  EXPECT_EQ(ReadText(Read("attack-release"), times, StartInputs), "Attack Time: 1\nRelease Time: 5\n");
  EXPECT_EQ(ReadText(Read("tx-in-use"), ReplyOf(2, {2.0f, 0.5f}), StartInputs),
            "  1:    188Hz  6.02dB = X   2.0000           1:    188Hz  -6.02dB = X   0.5000\n");
  // An empty report stays empty.
  EXPECT_EQ(ReadText(Read("tx-in-use"), ReplyOf(0, {}), StartInputs), "");
}

}  // namespace
}  // namespace varnholt::cli
