// SPDX-License-Identifier: GPL-3.0-or-later
// One ear's table of text cells: 17 columns (labels, then bands 1..16) by 7 rows.
#pragma once

#include <array>
#include <string>

#include "protocol/dsp_protocol.h"

namespace varnholt {

enum Row : int {
  FreqRow = 0,
  MaxOutputRow = 1,
  HighGainRow = 2,
  HighRatioRow = 3,  // derived
  KneeRow = 4,
  LowGainRow = 5,
  LowRatioRow = 6,  // derived
};

inline constexpr int ColumnCount = 1 + BandCount;
inline constexpr int RowCount = LowRatioRow + 1;

// Cells hold UTF-8 text, addressed (column, row) from 0. Out-of-range
// addresses are a programming error and are checked.
class EarTable {
 public:
  const std::string& Cell(int column, int row) const;
  // Writes the text; returns true when it differed from what the cell held.
  bool SetCell(int column, int row, std::string text);

 private:
  std::array<std::string, ColumnCount * RowCount> cells_{};
};

}  // namespace varnholt
