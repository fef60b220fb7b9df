// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor's CPU while it follows a real board server at 20 snapshots a
// second on the offscreen platform, against the same window paused (it still
// receives every snapshot but draws nothing) over the same length of time.
// CPU is this process's user and system time over wall time, so both of the
// monitor's threads count; the server runs in its own process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>

#include "app/monitor/monitor_window.h"
#include "tests/board/server_process.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr auto Span = std::chrono::seconds(5);

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the paints of one widget: how often the picture really changed.
class PaintCounter : public QObject {
 public:
  std::int64_t paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Share of one core this process used while the event loop ran for Span.
double CpuShareOver(PaintCounter& counter, std::int64_t& paints) {
  const auto paintsBefore = counter.paints;
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  QTest::qWait(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Span).count()));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  paints = counter.paints - paintsBefore;
  return (CpuSeconds() - cpuBefore) / wall;
}

void BM_MonitorAt20PerSecondAgainstPaused(benchmark::State& state) {
  varnholt::test_support::TemporaryFolder folder;
  const auto socket = folder / "run/board.sock";
  varnholt::board::testing::ServerProcess server(socket, {"--program", VARNHOLT_PROGRAM_FILE});
  varnholt::monitor::MonitorWindow window(socket);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    state.SkipWithError("the monitor window was never shown");
    return;
  }
  QTest::qWait(1000);  // connected, curves read, first snapshots drawn
  auto* pause = window.findChild<QPushButton*>();
  // The left ear's level bars: repainted once for each snapshot drawn.
  PaintCounter counter;
  window.findChild<varnholt::monitor::BandBars*>()->installEventFilter(&counter);
  for (auto _ : state) {
    std::int64_t drawn = 0, ignored = 0;
    const double live = CpuShareOver(counter, drawn);
    pause->click();
    const double paused = CpuShareOver(counter, ignored);
    pause->click();
    state.counters["live_cpu_share"] = live;
    state.counters["paused_cpu_share"] = paused;
    state.counters["live_over_paused"] = paused > 0 ? live / paused : 0.0;
    state.counters["snapshots_drawn_per_s"] = static_cast<double>(drawn) / std::chrono::duration<double>(Span).count();
  }
}
BENCHMARK(BM_MonitorAt20PerSecondAgainstPaused)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
