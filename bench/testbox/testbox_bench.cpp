// SPDX-License-Identifier: GPL-3.0-or-later
// The whole engine sheet of `varnholt testbox` (signal, engine, analysis of
// both ears, the text) against a baseline in the same run: the bare engine
// over the same number of samples, which is what any test of this signal
// costs at the least. Compare the two CPU times as a ratio; the sheet's own
// CPU time is the figure to keep under 2 s.
#include <benchmark/benchmark.h>

#include "board/engine/compressor_engine.h"
#include "fitting/loaded_fitting.h"
#include "testbox/engine_device.h"
#include "testbox/report_text.h"
#include "testbox/measurement_run.h"
#include "testbox/measurement_signals.h"

namespace varnholt::testbox {
namespace {

ParamBlock ExampleProgram() { return fitting::LoadFitting(VARNHOLT_EXAMPLE_HAC, std::nullopt).block; }

void EngineOverTheSignalBaseline(benchmark::State& state) {
  const ParamBlock program = ExampleProgram();
  const TestSignal signal = MakeTestSignal(varnholt::SampleRate, BoardFullScaleDbSpl());
  std::vector<float> out(signal.samples.size()), outRight(signal.samples.size());
  for (auto _ : state) {
    board::CompressorEngine engine;
    engine.Program(program);
    for (std::size_t at = 0; at + varnholt::BlockSize <= signal.samples.size(); at += varnholt::BlockSize) {
      engine.ProcessBlock(&signal.samples[at], &signal.samples[at], &out[at], &outRight[at]);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["signal_s"] = signal.Seconds();
}

void WholeEngineSheet(benchmark::State& state) {
  const fitting::Fitting example = fitting::LoadFitting(VARNHOLT_EXAMPLE_HAC, std::nullopt);
  for (auto _ : state) {
    EngineDevice device(example.block, example.limits);
    TestReport report{.device = "engine", .fitting = "example.HAC", .date = "", .signalSeconds = 0.0, .ears = {}};
    report.ears = MeasureDevice(device, {true, true}, {});
    benchmark::DoNotOptimize(ReportText(report));
  }
}

BENCHMARK(EngineOverTheSignalBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeEngineSheet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnholt::testbox
