// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/ear_table.h"

#include <stdexcept>
#include <utility>

namespace varnholt {

namespace {

int CellIndex(int column, int row) {
  if (column < 0 || column >= ColumnCount || row < 0 || row >= RowCount) {
    throw std::out_of_range("EarTable: cell (" + std::to_string(column) + ", " +
                            std::to_string(row) + ") is outside the table");
  }
  return row * ColumnCount + column;
}

}  // namespace

const std::string& EarTable::Cell(int column, int row) const {
  return cells_[CellIndex(column, row)];
}

bool EarTable::SetCell(int column, int row, std::string text) {
  std::string& cell = cells_[CellIndex(column, row)];
  if (cell == text) return false;
  cell = std::move(text);
  return true;
}

}  // namespace varnholt
