// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting window's event loop while "Match to target" runs: a timer ticks
// every millisecond on the window's thread, and the longest gap between two
// ticks from the click until the match is shown (the window's own work at
// the click and at the end included) says how long the window was
// unresponsive. The same around a fine tuning click, whose measuring runs off
// the window's thread too. Offscreen; no board is needed.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/fitting/fitting_window.h"
#include "tests/app/fitting/fake_fitting_prompts.h"
#include "tests/support/temporary_folder.h"

namespace {

using varnholt::fitting_window::FittingWindow;

const std::string SlopingLoss =
    "frequency,left,right\n250,20,15\n500,25,20\n1000,35,30\n2000,50,45\n4000,60,55\n8000,65,70\n";

QPushButton& ButtonNamed(const QWidget& window, const QString& name) {
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->accessibleName() == name) return *button;
  }
  throw std::runtime_error("no button " + name.toStdString());
}

// The longest gap in ms between ticks of a 1 ms timer from `start` until `done`.
double LongestGap(const std::function<void()>& start, const std::function<bool()>& done) {
  QElapsedTimer clock;
  double longest = 0.0;
  qint64 last = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, static_cast<double>(now - last) / 1e6);
    last = now;
  });
  clock.start();
  ticker.start();
  start();
  while (!done()) QTest::qWait(1);
  QTest::qWait(20);  // the results shown
  return longest;
}

void BM_EventLoopDuringAMatch(benchmark::State& state) {
  varnholt::test_support::TemporaryFolder folder;
  varnholt::fitting_window::FakeFittingPrompts prompts;
  FittingWindow window(folder / "run/board.sock", prompts);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window) || !window.OpenAudiogram(folder.Write("loss.csv", SlopingLoss))) {
    state.SkipWithError("the window did not come up with its audiogram");
    return;
  }
  window.FitToRule();
  while (window.Measuring()) QTest::qWait(5);
  double matchGap = 0.0, tuningGap = 0.0;
  for (auto _ : state) {
    matchGap = std::max(matchGap, LongestGap([&] { ButtonNamed(window, "Match to target").click(); },
                                             [&] { return !window.Matching() && !window.Measuring(); }));
    tuningGap = std::max(tuningGap, LongestGap([&] { ButtonNamed(window, "overall up 1 dB").click(); },
                                               [&] { return !window.Measuring(); }));
  }
  state.counters["longest_gap_ms_match"] = matchGap;
  state.counters["longest_gap_ms_fine_tuning"] = tuningGap;
}
BENCHMARK(BM_EventLoopDuringAMatch)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
