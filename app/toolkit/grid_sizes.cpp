// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/grid_sizes.h"

#include <stdexcept>
#include <string>

#include "tables/ear_table.h"

namespace varnholt::ui {

int CellWidth(int column) {
  if (column < 0 || column >= ColumnCount) {
    throw std::out_of_range("CellWidth: no column " + std::to_string(column));
  }
  if (column == 0) {
    return 150;
  }
  return column <= 12 ? 40 : 50;
}

}  // namespace varnholt::ui
