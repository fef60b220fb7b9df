// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/table_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace varnholt {
namespace {

TEST(EarTableTest, SetCellReportsWhetherTheTextChanged) {
  EarTable table;
  EXPECT_EQ(table.Cell(16, LowRatioRow), "");
  EXPECT_TRUE(table.SetCell(16, LowRatioRow, "0.13"));
  EXPECT_FALSE(table.SetCell(16, LowRatioRow, "0.13"));
  EXPECT_TRUE(table.SetCell(16, LowRatioRow, ""));
  EXPECT_FALSE(table.SetCell(1, FreqRow, ""));
  EXPECT_TRUE(table.SetCell(1, FreqRow, "Größe"));
  EXPECT_EQ(table.Cell(1, FreqRow), "Größe");
}

TEST(EarTableTest, RejectsAddressesOutsideTheTable) {
  EarTable table;
  EXPECT_THROW(table.Cell(ColumnCount, 0), std::out_of_range);
  EXPECT_THROW(table.Cell(0, RowCount), std::out_of_range);
  EXPECT_THROW(table.SetCell(-1, 0, "x"), std::out_of_range);
  EXPECT_THROW(table.SetCell(0, -1, "x"), std::out_of_range);
}

TEST(BandFrequencyTest, RoundsHalvesToEven) {
  // (16 / 2) * band / 16 is band / 2.
  EXPECT_EQ(BandFrequency(1, 16), 0);
  EXPECT_EQ(BandFrequency(3, 16), 2);
  EXPECT_EQ(BandFrequency(5, 16), 2);
  EXPECT_EQ(BandFrequency(7, 16), 4);
  EXPECT_EQ(BandFrequency(16, 44100), 22050);
}

TEST(LayOutEarTablesTest, WritesHeadersOfBothTablesAndNothingElse) {
  EarTable left;
  EarTable right;
  LayOutEarTables(left, right, 24000);

  const char* labels[RowCount] = {"Freq (Hz)",          "Max Output (dB SPL)", "H-Gain (dB)",
                                  "H-CR",               "TK Output (dB SPL)",  "L-Gain (dB)",
                                  "L-CR"};
  for (const EarTable* table : {&left, &right}) {
    for (int row = 0; row < RowCount; ++row) EXPECT_EQ(table->Cell(0, row), labels[row]);
    for (int band = 1; band <= BandCount; ++band) {
      EXPECT_EQ(table->Cell(band, FreqRow), std::to_string(750 * band));
      for (int row = MaxOutputRow; row < RowCount; ++row) {
        EXPECT_EQ(table->Cell(band, row), "") << "band " << band << " row " << row;
      }
    }
  }
}

}  // namespace
}  // namespace varnholt
