// SPDX-License-Identifier: GPL-3.0-or-later
// The grids' click events choose the table the level scroll bar edits; the
// scroll bar's change event writes the selected cells of that table.
#include "app/toolkit/string_grid.h"
#include "app/window/compressor_window.h"
#include "tables/level_edit.h"

namespace varnholt::ui {

void CompressorWindow::OnLeftGridClick() { activeEar_ = Ear::Left; }

void CompressorWindow::OnRightGridClick() { activeEar_ = Ear::Right; }

void CompressorWindow::OnLevelChange(int position) {
  if (!activeEar_) {
    return;
  }
  const bool right = *activeEar_ == Ear::Right;
  StringGrid& grid = right ? *rightGrid_ : *leftGrid_;
  EarTable& table = right ? right_ : left_;
  const int first = grid.FirstSelectedColumn();
  const int last = grid.LastSelectedColumn();
  ApplyLevel(table, position, first, last, grid.CurrentRow());
  grid.Model().CellsChanged(first, last);
}

}  // namespace varnholt::ui
