// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/hac_layout.h"

#include <stdexcept>
#include <utility>

namespace varnholt {

int HacLineOf(bool rightTable, int column, int row) {
  if (column < 1 || column > BandCount || row < 1 || row > HacStoredRows) {
    throw std::out_of_range("HacLineOf: no such table cell in a configuration file");
  }
  return 2 * HacStoredRows * (column - 1) + 2 * (row - 1) + (rightTable ? 0 : 1);
}

Configuration CaptureConfiguration(const EarTable& left, const EarTable& right, std::string attack,
                                   std::string release, std::string kneeCalibration) {
  Configuration configuration;
  for (int column = 1; column <= BandCount; ++column) {
    for (int row = 1; row <= HacStoredRows; ++row) {
      configuration.cells[HacLineOf(true, column, row)] = right.Cell(column, row);
      configuration.cells[HacLineOf(false, column, row)] = left.Cell(column, row);
    }
  }
  configuration.attack = std::move(attack);
  configuration.release = std::move(release);
  configuration.kneeCalibration = std::move(kneeCalibration);
  return configuration;
}

void ApplyCells(const Configuration& configuration, EarTable& left, EarTable& right) {
  for (int column = 1; column <= BandCount; ++column) {
    for (int row = 1; row <= HacStoredRows; ++row) {
      right.SetCell(column, row, configuration.cells[HacLineOf(true, column, row)]);
      left.SetCell(column, row, configuration.cells[HacLineOf(false, column, row)]);
    }
  }
}

}  // namespace varnholt
