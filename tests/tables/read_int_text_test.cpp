// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/read_int_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace varnholt {
namespace {

struct IntCase {
  std::string text;
  std::int32_t value;
  bool valid;
};

std::ostream& operator<<(std::ostream& out, const IntCase& c) {
  return out << '"' << c.text << '"';
}

class ReadIntTextTest : public testing::TestWithParam<IntCase> {};

TEST_P(ReadIntTextTest, GivesValueAndValidity) {
  const IntCase& c = GetParam();
  const IntReading reading = ReadIntText(c.text);
  EXPECT_EQ(reading.value, c.value);
  EXPECT_EQ(reading.valid, c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Decimal, ReadIntTextTest,
    testing::Values(IntCase{"0", 0, true}, IntCase{"130", 130, true}, IntCase{"+7", 7, true},
                    IntCase{"-5", -5, true}, IntCase{"   12", 12, true},
                    IntCase{"007", 7, true}, IntCase{"2147483647", 2147483647, true},
                    IntCase{"-2147483648", -2147483647 - 1, true}));

INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, ReadIntTextTest,
    testing::Values(IntCase{"$1F", 31, true}, IntCase{"x1f", 31, true}, IntCase{"X10", 16, true},
                    IntCase{"0x10", 16, true}, IntCase{"0XfF", 255, true},
                    IntCase{"-$10", -16, true}, IntCase{" +0x7FFFFFFF", 2147483647, true},
                    IntCase{"$FFFFFFFF", -1, true}, IntCase{"$", 0, false},
                    IntCase{"0x", 0, false}, IntCase{"$1G", 1, false},
                    // Without a hexadecimal prefix letters stop the digits.
                    IntCase{"1F", 1, false}));

// Stopping early keeps the digits so far and drops the sign.
INSTANTIATE_TEST_SUITE_P(
    StopsEarly, ReadIntTextTest,
    testing::Values(IntCase{"", 0, false}, IntCase{"NA", 0, false}, IntCase{"   ", 0, false},
                    IntCase{"-", 0, false}, IntCase{"+", 0, false}, IntCase{"12 ", 12, false},
                    IntCase{"12abc", 12, false}, IntCase{"1.50", 1, false},
                    IntCase{"-5abc", 5, false}, IntCase{"-5 ", 5, false},
                    IntCase{"--5", 0, false}, IntCase{"+-5", 0, false},
                    IntCase{"- 5", 0, false},
                    // Only U+0020 counts as a blank.
                    IntCase{"\t5", 0, false}, IntCase{"\xC2\xA0" "5", 0, false}));

// Digits beyond 32 bits wrap modulo 2^32 and are read as that bit pattern.
INSTANTIATE_TEST_SUITE_P(
    WrapsModulo2To32, ReadIntTextTest,
    testing::Values(IntCase{"2147483648", -2147483647 - 1, true},
                    IntCase{"4294967297", 1, true}, IntCase{"-4294967297", -1, true},
                    IntCase{"$100000005", 5, true},
                    IntCase{"99999999999999999999999999", -469762049, true},
                    IntCase{"-4294967296x", 0, false}));

TEST(ReadCellIntTest, ReadsTheCellAndIgnoresValidity) {
  EarTable table;
  EXPECT_EQ(ReadCellInt(table, 5, KneeRow), 0);
  table.SetCell(5, KneeRow, "-5abc");
  EXPECT_EQ(ReadCellInt(table, 5, KneeRow), 5);
  table.SetCell(16, LowGainRow, " -12");
  EXPECT_EQ(ReadCellInt(table, 16, LowGainRow), -12);
}

TEST(KneeCalibrationFromText, TakesTheValueOnlyOfAWholeValidInteger) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"1", 1}, {"12", 12}, {"120", 120}, {"-15", -15}, {"+4", 4}, {"$10", 16}, {"  30", 30},
      {"", 77}, {"1a0", 77}, {"12 ", 77}, {"-", 77},
  };
  for (const auto& c : cases) EXPECT_EQ(KneeCalibrationFromText(c.text, 77), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace varnholt
