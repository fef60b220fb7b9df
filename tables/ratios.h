// SPDX-License-Identifier: GPL-3.0-or-later
// The two derived rows of an ear table.
#pragma once

#include "tables/ear_table.h"

namespace varnholt {

// Rewrites (column, HighRatioRow) and (column, LowRatioRow) from rows 1, 2, 4, 5:
// FixedText(q, 3, 2) of each ratio, or "NA" where it cannot be formed.
// column is a band, 1..16; any other throws std::out_of_range.
void RecomputeRatios(EarTable& table, int column);

}  // namespace varnholt
