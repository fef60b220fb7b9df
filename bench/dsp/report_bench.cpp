// SPDX-License-Identifier: GPL-3.0-or-later
// The largest reports (a full 10 000-word reply) against the cost of one
// FixedText call measured in the same run.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <vector>

#include "dsp/reports.h"
#include "tables/fixed_text.h"
#include "tables/start_values.h"

namespace varnholt {
namespace {

// Gains from -30 dB to +30 dB spread over the reply, as a DSP would return them.
Reply FullReply() {
  Reply reply;
  reply.count = ReplyBufferWords;
  for (std::size_t i = 0; i < reply.words.size(); ++i) {
    const double level = -30.0 + 60.0 * static_cast<double>(i % 997) / 996.0;
    reply.words[i] = std::bit_cast<std::uint32_t>(static_cast<float>(std::pow(10.0, level / 20.0)));
  }
  return reply;
}

void BM_FixedTextCall(benchmark::State& state) {
  std::vector<double> values;
  for (int i = 0; i < 1024; ++i) values.push_back(-30.0 + 0.0587 * i);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FixedText(values[next], 4, 2));
    next = (next + 1) % values.size();
  }
}
BENCHMARK(BM_FixedTextCall);

void BM_GainReportFullReply(benchmark::State& state) {
  const Reply reply = FullReply();
  for (auto _ : state) benchmark::DoNotOptimize(GainReport(reply));
}
BENCHMARK(BM_GainReportFullReply)->Unit(benchmark::kMicrosecond);

void BM_InputMagnitudeReportFullReply(benchmark::State& state) {
  const Reply reply = FullReply();
  for (auto _ : state) benchmark::DoNotOptimize(InputMagnitudeReport(reply, StartSamplingRate, StartKneeCalibration));
}
BENCHMARK(BM_InputMagnitudeReportFullReply)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnholt
