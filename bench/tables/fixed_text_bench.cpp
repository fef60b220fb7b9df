// SPDX-License-Identifier: GPL-3.0-or-later
// FixedText per call over a mix of report values, against snprintf("%8.4f")
// of the same values as the baseline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "tables/fixed_text.h"

namespace {

struct Field {
  double x;
  int w;
  int d;
};

// Raw values, dB values, frequencies and magnitudes as the reports print them.
std::vector<Field> ReportFields() {
  std::vector<Field> fields;
  for (int i = 1; i <= 64; ++i) {
    const double v = std::pow(10.0, (i - 32) / 16.0) * (1 + i / 1000.0);
    fields.push_back({v, 8, 4});
    fields.push_back({20 * std::log10(v), 4, 2});
    fields.push_back({i * 187.5, 5, 0});
    fields.push_back({v * 1e6, 15, 0});
  }
  fields.push_back({0x1p-120, 8, 4});
  fields.push_back({0.0, 8, 4});
  return fields;
}

void BM_FixedText(benchmark::State& state) {
  const std::vector<Field> fields = ReportFields();
  for (auto _ : state) {
    for (const Field& f : fields) benchmark::DoNotOptimize(varnholt::FixedText(f.x, f.w, f.d));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(fields.size()));
}
BENCHMARK(BM_FixedText);

void BM_SnprintfBaseline(benchmark::State& state) {
  const std::vector<Field> fields = ReportFields();
  char text[512];
  for (auto _ : state) {
    for (const Field& f : fields) {
      benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%8.4f", f.x));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(fields.size()));
}
BENCHMARK(BM_SnprintfBaseline);

}  // namespace
