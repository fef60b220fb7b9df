// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel sizes of the ear grids' cells. Grid lines come on top: each column and
// row of cells is followed by a line of GridLineWidth pixels.
#pragma once

namespace varnholt::ui {

inline constexpr int GridLineWidth = 1;
inline constexpr int CellHeight = 24;

// Width of the cells of a table column: 150 for the labels (column 0), 40 for
// bands 1..12, 50 for bands 13..16. Throws std::out_of_range for any other column.
int CellWidth(int column);

}  // namespace varnholt::ui
