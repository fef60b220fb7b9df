// The two derived rows of an ear table.
#pragma once

#include "tables/ear_table.h"

namespace varnholt {

// Rewrites (column, HighRatioRow) and (column, LowRatioRow) from rows 1, 2, 4, 5.
void RecomputeRatios(EarTable& table, int column);

}  // namespace varnholt
