// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/ratios.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace varnholt {
namespace {

struct RatioCase {
  std::string maxOutput, highGain, knee, lowGain;
  std::string highRatio, lowRatio;
};

std::ostream& operator<<(std::ostream& out, const RatioCase& c) {
  return out << "M=" << c.maxOutput << " HG=" << c.highGain << " TK=" << c.knee
             << " LG=" << c.lowGain;
}

class RatiosTest : public testing::TestWithParam<RatioCase> {};

TEST_P(RatiosTest, WritesBothRatioCells) {
  const RatioCase& c = GetParam();
  EarTable table;
  const int column = 7;
  table.SetCell(column, MaxOutputRow, c.maxOutput);
  table.SetCell(column, HighGainRow, c.highGain);
  table.SetCell(column, KneeRow, c.knee);
  table.SetCell(column, LowGainRow, c.lowGain);
  RecomputeRatios(table, column);
  EXPECT_EQ(table.Cell(column, HighRatioRow), c.highRatio);
  EXPECT_EQ(table.Cell(column, LowRatioRow), c.lowRatio);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, RatiosTest,
    testing::Values(RatioCase{"100", "20", "60", "30", "1.25", "1.00"},
                    RatioCase{"100", "40", "90", "5", "-2.50", "17.00"},
                    // A low ratio of exactly 1/8 rounds up.
                    RatioCase{"100", "20", "9", "8", "0.87", "0.13"},
                    // TK one below M: the divisor is 1.
                    RatioCase{"100", "10", "99", "9", "0.00", "10.00"},
                    // The high ratio does not test L-Gain.
                    RatioCase{"100", "20", "60", "0", "0.50", "NA"},
                    RatioCase{"100", "20", "60", "-10", "0.25", "NA"}));

INSTANTIATE_TEST_SUITE_P(
    NotAvailable, RatiosTest,
    testing::Values(RatioCase{"", "", "", "", "NA", "NA"},
                    RatioCase{"100", "0", "60", "30", "NA", "1.00"},
                    RatioCase{"100", "20", "100", "30", "NA", "2.33"},
                    RatioCase{"100", "20", "120", "30", "NA", "3.00"},
                    RatioCase{"0", "20", "60", "30", "NA", "1.00"},
                    RatioCase{"100", "20", "0", "30", "NA", "NA"},
                    RatioCase{"NA", "20", "60", "30", "NA", "1.00"}));

// Cells are read by the integer rule, whatever text they hold.
INSTANTIATE_TEST_SUITE_P(
    CellText, RatiosTest,
    testing::Values(RatioCase{" 100", "20abc", "$3C", "30 ", "1.25", "1.00"},
                    RatioCase{"100", "-5abc", "60", "30", "1.63", "1.00"}));

// Differences that leave the 32-bit range are still exact.
INSTANTIATE_TEST_SUITE_P(
    ExtremeCells, RatiosTest,
    testing::Values(RatioCase{"2147483647", "1", "2147483646", "-2147483648",
                              "-2147483648.00", "NA"},
                    RatioCase{"2147483647", "2147483647", "1", "2147483647", "1.00",
                              "-1.00"}));

TEST(RatiosColumnTest, RejectsColumnsOutsideTheBands) {
  EarTable table;
  EXPECT_THROW(RecomputeRatios(table, 0), std::out_of_range);
  EXPECT_THROW(RecomputeRatios(table, 17), std::out_of_range);
  EXPECT_EQ(table.Cell(0, HighRatioRow), "");
}

TEST(RatiosColumnTest, TouchesOnlyItsOwnColumn) {
  EarTable table;
  table.SetCell(3, HighRatioRow, "stale");
  RecomputeRatios(table, 4);
  EXPECT_EQ(table.Cell(3, HighRatioRow), "stale");
  EXPECT_EQ(table.Cell(4, HighRatioRow), "NA");
  EXPECT_EQ(table.Cell(5, LowRatioRow), "");
}

}  // namespace
}  // namespace varnholt
