// SPDX-License-Identifier: GPL-3.0-or-later
// One change of the level scroll bar applied to the active ear table.
#pragma once

#include "tables/ear_table.h"

namespace varnholt {

// position: the scroll bar's position, -HighestLevelDbSpl (top) .. 0 (bottom).
// firstColumn..lastColumn: the selection's columns; currentRow: the current cell's row.
// Writes the level, narrowed afresh for every column by its row's limits,
// into row currentRow of each column, then recomputes that column's ratios.
// Rows other than 1, 2, 4 and 5 receive no value, but their ratios are still
// recomputed. Columns must be bands (1..16); firstColumn > lastColumn does nothing.
void ApplyLevel(EarTable& table, int position, int firstColumn, int lastColumn, int currentRow);

}  // namespace varnholt
