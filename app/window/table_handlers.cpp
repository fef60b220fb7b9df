// The grids' click events choose the table the level scroll bar edits; the
// scroll bar's change event writes the selected cells of that table.
#include "app/toolkit/string_grid.h"
#include "app/window/darizuro.h"
#include "tables/level_edit.h"

namespace varnholt::ui {

void TDarizURO::LGridClick() { activeEar_ = QStringLiteral("LEFT"); }

void TDarizURO::RGridClick() { activeEar_ = QStringLiteral("RIGHT"); }

void TDarizURO::ScrollBar1Change(int position) {
  if (activeEar_.isEmpty()) {
    return;
  }
  const bool right = activeEar_ == QStringLiteral("RIGHT");
  StringGrid& grid = right ? *RGrid : *LGrid;
  EarTable& table = right ? right_ : left_;
  const int first = grid.FirstSelectedColumn();
  const int last = grid.LastSelectedColumn();
  ApplyLevel(table, position, first, last, grid.CurrentRow());
  grid.Model().CellsChanged(first, last);
}

}  // namespace varnholt::ui
