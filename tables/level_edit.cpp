// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/level_edit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "tables/level_limits.h"
#include "tables/ratios.h"
#include "tables/read_int_text.h"

namespace varnholt {

namespace {

constexpr std::int64_t MaxOutputLimit = HighestLevelDbSpl;
constexpr std::int64_t GainLimit = HighestGainDb;
// Stands in for a column's Max Output that reads 0 or less.
constexpr std::int64_t DefaultMaxOutput = HighestLevelDbSpl;

// The level as written into (column, row), or nothing for the derived rows.
std::optional<std::int64_t> NarrowedLevel(const EarTable& table, int column, int row,
                                          std::int64_t level) {
  switch (row) {
    case MaxOutputRow:
      return std::clamp<std::int64_t>(level, 0, MaxOutputLimit);
    case HighGainRow:
    case LowGainRow:
      return std::clamp<std::int64_t>(level, 0, GainLimit);
    case KneeRow: {
      std::int64_t maxOutput = ReadCellInt(table, column, MaxOutputRow);
      if (maxOutput <= 0) maxOutput = DefaultMaxOutput;
      return std::max<std::int64_t>(std::min(level, maxOutput - 1), 0);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

void ApplyLevel(EarTable& table, int position, int firstColumn, int lastColumn, int currentRow) {
  const std::int64_t level = -static_cast<std::int64_t>(position);
  for (int column = firstColumn; column <= lastColumn; ++column) {
    // Every column narrows the scroll-bar level afresh, so a low Max Output in
    // one column never lowers the TK Output written into the columns to its right.
    if (const auto written = NarrowedLevel(table, column, currentRow, level)) {
      table.SetCell(column, currentRow, std::to_string(*written));
    }
    RecomputeRatios(table, column);
  }
}

}  // namespace varnholt
