// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/level_edit.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace varnholt {
namespace {

// Every cell of rows 1 to 6 in columns 1 to 16, to check what an edit left alone.
std::vector<std::string> ParameterCells(const EarTable& table) {
  std::vector<std::string> cells;
  for (int column = 1; column < ColumnCount; ++column) {
    for (int row = MaxOutputRow; row < RowCount; ++row) cells.push_back(table.Cell(column, row));
  }
  return cells;
}

TEST(ApplyLevelTest, KneeLimitIsTakenAfreshForEveryColumn) {
  EarTable table;
  const char* maxOutputs[] = {"130", "80", "120", "60"};
  for (int column = 2; column <= 5; ++column) {
    table.SetCell(column, MaxOutputRow, maxOutputs[column - 2]);
    table.SetCell(column, HighGainRow, "20");
    table.SetCell(column, LowGainRow, "10");
  }
  ApplyLevel(table, -100, 2, 5, KneeRow);

  EXPECT_EQ(table.Cell(2, KneeRow), "100");
  EXPECT_EQ(table.Cell(3, KneeRow), "79");
  EXPECT_EQ(table.Cell(4, KneeRow), "100");
  EXPECT_EQ(table.Cell(5, KneeRow), "59");
  // Ratios follow the new knees: (110 - 90) / 30 and 90 / 10 for column 2.
  EXPECT_EQ(table.Cell(2, HighRatioRow), "0.67");
  EXPECT_EQ(table.Cell(2, LowRatioRow), "9.00");
  EXPECT_EQ(table.Cell(3, HighRatioRow), "-9.00");
  EXPECT_EQ(table.Cell(5, LowRatioRow), "4.90");
  EXPECT_EQ(table.Cell(1, KneeRow), "");
  EXPECT_EQ(table.Cell(6, KneeRow), "");
}

struct LimitCase {
  int row;
  int position;
  std::string maxOutput;  // of the edited column
  std::string written;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) {
  return out << "row " << c.row << " position " << c.position << " M=\"" << c.maxOutput << '"';
}

class ApplyLevelLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(ApplyLevelLimitTest, WritesTheNarrowedLevel) {
  const LimitCase& c = GetParam();
  EarTable table;
  table.SetCell(9, MaxOutputRow, c.maxOutput);
  ApplyLevel(table, c.position, 9, 9, c.row);
  EXPECT_EQ(table.Cell(9, c.row), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Top, ApplyLevelLimitTest,
    testing::Values(LimitCase{MaxOutputRow, -130, "", "130"},
                    LimitCase{HighGainRow, -130, "", "40"}, LimitCase{LowGainRow, -130, "", "40"},
                    LimitCase{KneeRow, -130, "130", "129"}, LimitCase{KneeRow, -130, "", "129"},
                    LimitCase{KneeRow, -130, "NA", "129"}, LimitCase{KneeRow, -130, "-7", "129"},
                    LimitCase{KneeRow, -130, "131", "130"}, LimitCase{KneeRow, -130, "1", "0"},
                    LimitCase{KneeRow, -5, "1", "0"}));

INSTANTIATE_TEST_SUITE_P(
    Bottom, ApplyLevelLimitTest,
    testing::Values(LimitCase{MaxOutputRow, 0, "", "0"}, LimitCase{HighGainRow, 0, "", "0"},
                    LimitCase{KneeRow, 0, "100", "0"}, LimitCase{LowGainRow, 0, "", "0"}));

INSTANTIATE_TEST_SUITE_P(
    InRange, ApplyLevelLimitTest,
    testing::Values(LimitCase{MaxOutputRow, -57, "", "57"}, LimitCase{HighGainRow, -39, "", "39"},
                    LimitCase{LowGainRow, -41, "", "40"}, LimitCase{KneeRow, -57, "58", "57"},
                    LimitCase{KneeRow, -58, "58", "57"}));

// Positions outside the scroll bar's range are still narrowed without overflow.
INSTANTIATE_TEST_SUITE_P(
    OutsideTheScrollRange, ApplyLevelLimitTest,
    testing::Values(LimitCase{MaxOutputRow, INT_MIN, "", "130"},
                    LimitCase{KneeRow, INT_MIN, "2147483647", "2147483646"},
                    LimitCase{KneeRow, -500, "1000", "500"}, LimitCase{HighGainRow, 7, "", "0"},
                    LimitCase{KneeRow, INT_MAX, "2147483647", "0"}));

TEST(ApplyLevelTest, WritesOnlyTheCurrentRowOfTheSelectedColumns) {
  EarTable table;
  ApplyLevel(table, -25, 3, 8, HighGainRow);
  for (int column = 1; column <= BandCount; ++column) {
    const bool selected = column >= 3 && column <= 8;
    EXPECT_EQ(table.Cell(column, HighGainRow), selected ? "25" : "");
    EXPECT_EQ(table.Cell(column, HighRatioRow), selected ? "NA" : "");
    EXPECT_EQ(table.Cell(column, LowRatioRow), selected ? "NA" : "");
    for (int row : {MaxOutputRow, KneeRow, LowGainRow}) EXPECT_EQ(table.Cell(column, row), "");
  }
}

TEST(ApplyLevelTest, RatioRowsOnlyRecomputeTheSelectedColumns) {
  for (int row : {HighRatioRow, LowRatioRow}) {
    EarTable table;
    for (int column = 1; column <= BandCount; ++column) {
      table.SetCell(column, MaxOutputRow, "100");
      table.SetCell(column, HighGainRow, "20");
      table.SetCell(column, KneeRow, "60");
      table.SetCell(column, LowGainRow, "30");
      // Stale texts, as a loaded file may leave them.
      table.SetCell(column, HighRatioRow, "9.99");
      table.SetCell(column, LowRatioRow, "9.99");
    }
    ApplyLevel(table, -77, 2, 4, row);
    for (int column = 1; column <= BandCount; ++column) {
      const bool selected = column >= 2 && column <= 4;
      EXPECT_EQ(table.Cell(column, HighRatioRow), selected ? "1.25" : "9.99");
      EXPECT_EQ(table.Cell(column, LowRatioRow), selected ? "1.00" : "9.99");
      EXPECT_EQ(table.Cell(column, KneeRow), "60");
    }
  }
}

TEST(ApplyLevelTest, LoweringMaxOutputBelowTheKneeLeavesTheKnee) {
  EarTable table;
  table.SetCell(4, HighGainRow, "20");
  table.SetCell(4, KneeRow, "90");
  table.SetCell(4, LowGainRow, "30");
  ApplyLevel(table, -80, 4, 4, MaxOutputRow);
  EXPECT_EQ(table.Cell(4, MaxOutputRow), "80");
  EXPECT_EQ(table.Cell(4, KneeRow), "90");
  EXPECT_EQ(table.Cell(4, HighRatioRow), "NA");
  EXPECT_EQ(table.Cell(4, LowRatioRow), "2.00");
}

TEST(ApplyLevelTest, HighGainZeroMakesTheHighRatioNotAvailable) {
  EarTable table;
  for (int column = 1; column <= 2; ++column) {
    table.SetCell(column, MaxOutputRow, "100");
    table.SetCell(column, KneeRow, "60");
    table.SetCell(column, LowGainRow, "30");
  }
  ApplyLevel(table, -20, 1, 2, HighGainRow);
  EXPECT_EQ(table.Cell(1, HighRatioRow), "1.25");
  ApplyLevel(table, 0, 1, 2, HighGainRow);
  for (int column = 1; column <= 2; ++column) {
    EXPECT_EQ(table.Cell(column, HighGainRow), "0");
    EXPECT_EQ(table.Cell(column, HighRatioRow), "NA");
    EXPECT_EQ(table.Cell(column, LowRatioRow), "1.00");
  }
}

TEST(ApplyLevelTest, EmptySelectionChangesNothing) {
  EarTable table;
  ApplyLevel(table, -50, 6, 5, MaxOutputRow);
  EXPECT_EQ(ParameterCells(table), ParameterCells(EarTable{}));
}

}  // namespace
}  // namespace varnholt
