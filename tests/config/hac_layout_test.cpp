// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "config/hac_layout.h"

namespace varnholt {
namespace {

TEST(HacLineOf, PlacesRightThenLeftPerRowWithBandsOutermost) {
  struct Case {
    bool right;
    int column, row, line;
  };
  for (const Case& c : {Case{true, 1, 1, 0}, Case{false, 1, 1, 1}, Case{true, 1, 2, 2}, Case{false, 1, 6, 11},
                        Case{true, 2, 1, 12}, Case{true, 16, 1, 180}, Case{false, 16, 6, 191}}) {
    EXPECT_EQ(HacLineOf(c.right, c.column, c.row), c.line) << c.right << " " << c.column << " " << c.row;
  }
}

TEST(HacLineOf, EveryCellHasItsOwnLine) {
  std::set<int> lines;
  for (bool right : {true, false})
    for (int column = 1; column <= BandCount; ++column)
      for (int row = 1; row <= 6; ++row) lines.insert(HacLineOf(right, column, row));
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(HacCellLines));
  EXPECT_EQ(*lines.begin(), 0);
  EXPECT_EQ(*lines.rbegin(), HacCellLines - 1);
}

TEST(HacLineOf, RefusesCellsThatAreNotStored) {
  EXPECT_THROW(HacLineOf(true, 0, 1), std::out_of_range);   // labels
  EXPECT_THROW(HacLineOf(true, 1, 0), std::out_of_range);   // band frequencies
  EXPECT_THROW(HacLineOf(false, 17, 1), std::out_of_range);
  EXPECT_THROW(HacLineOf(false, 1, 7), std::out_of_range);
}

std::string Label(char ear, int column, int row) {
  return std::string(1, ear) + std::to_string(column) + "." + std::to_string(row);
}

TEST(CaptureConfiguration, TakesEveryParameterCellAndTheEditTexts) {
  EarTable left, right;
  for (int column = 1; column <= BandCount; ++column)
    for (int row = 1; row <= 6; ++row) {
      left.SetCell(column, row, Label('L', column, row));
      right.SetCell(column, row, Label('R', column, row));
    }
  const Configuration captured = CaptureConfiguration(left, right, "1", "5", "100");
  EXPECT_EQ(captured.cells[0], "R1.1");
  EXPECT_EQ(captured.cells[1], "L1.1");
  EXPECT_EQ(captured.cells[4], "R1.3");
  EXPECT_EQ(captured.cells[13], "L2.1");
  EXPECT_EQ(captured.cells[191], "L16.6");
  EXPECT_EQ(captured.attack, "1");
  EXPECT_EQ(captured.release, "5");
  EXPECT_EQ(captured.kneeCalibration, "100");

  // Back into fresh tables: every stored cell returns, labels and frequencies stay as they were.
  EarTable newLeft, newRight;
  newLeft.SetCell(0, 1, "Max Output (dB SPL)");
  newRight.SetCell(3, 0, "2250");
  ApplyCells(captured, newLeft, newRight);
  for (int column = 1; column <= BandCount; ++column)
    for (int row = 1; row <= 6; ++row) {
      EXPECT_EQ(newLeft.Cell(column, row), Label('L', column, row));
      EXPECT_EQ(newRight.Cell(column, row), Label('R', column, row));
    }
  EXPECT_EQ(newLeft.Cell(0, 1), "Max Output (dB SPL)");
  EXPECT_EQ(newRight.Cell(3, 0), "2250");
}

}  // namespace
}  // namespace varnholt
