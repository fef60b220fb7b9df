// SPDX-License-Identifier: GPL-3.0-or-later
// One full-width level edit (16 columns, ratios recomputed) against a single
// RecomputeRatios column as the baseline.
#include <benchmark/benchmark.h>

#include <string>

#include "tables/level_edit.h"
#include "tables/ratios.h"

namespace {

varnholt::EarTable FilledTable() {
  varnholt::EarTable table;
  for (int column = 1; column <= varnholt::BandCount; ++column) {
    table.SetCell(column, varnholt::MaxOutputRow, std::to_string(100 + column));
    table.SetCell(column, varnholt::HighGainRow, "20");
    table.SetCell(column, varnholt::KneeRow, "60");
    table.SetCell(column, varnholt::LowGainRow, std::to_string(column));
  }
  return table;
}

void BM_FullWidthLevelEdit(benchmark::State& state) {
  varnholt::EarTable table = FilledTable();
  int position = 0;
  for (auto _ : state) {
    // Alternate positions so every edit rewrites the cells.
    position = position == -70 ? -71 : -70;
    varnholt::ApplyLevel(table, position, 1, varnholt::BandCount, varnholt::KneeRow);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullWidthLevelEdit);

void BM_RecomputeRatiosOneColumn(benchmark::State& state) {
  varnholt::EarTable table = FilledTable();
  for (auto _ : state) {
    // Clear one output so the ratio texts are written each time, as in an edit.
    table.SetCell(8, varnholt::HighRatioRow, "");
    table.SetCell(8, varnholt::LowRatioRow, "");
    varnholt::RecomputeRatios(table, 8);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RecomputeRatiosOneColumn);

}  // namespace
