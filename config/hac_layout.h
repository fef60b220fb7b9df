// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a ".HAC" configuration file: 192 cell lines (per band 1..16,
// per row 1..6, right then left), then the attack, release and knee
// calibration texts; and the tables' cells taken into and out of them.
#pragma once

#include <array>
#include <string>

#include "tables/ear_table.h"

namespace varnholt {

// Rows 1..6 of a table travel in the file; row 0 (frequencies) does not.
inline constexpr int HacStoredRows = RowCount - 1;
inline constexpr int HacCellLines = 2 * BandCount * HacStoredRows;
inline constexpr int HacLines = HacCellLines + 3;

// What a configuration file holds, as UTF-8 texts.
struct Configuration {
  std::array<std::string, HacCellLines> cells{};  // in file order
  std::string attack;
  std::string release;
  std::string kneeCalibration;

  bool operator==(const Configuration&) const = default;
};

// Line index (0-based) of a table cell; column 1..16, row 1..6.
int HacLineOf(bool rightTable, int column, int row);

Configuration CaptureConfiguration(const EarTable& left, const EarTable& right, std::string attack,
                                   std::string release, std::string kneeCalibration);
// Writes the 192 cell texts into the tables (ratio rows as stored, not recomputed).
void ApplyCells(const Configuration& configuration, EarTable& left, EarTable& right);

}  // namespace varnholt
