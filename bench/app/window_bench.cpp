// SPDX-License-Identifier: GPL-3.0-or-later
// The window's costs against same-run baselines, on the offscreen platform.
// Constructing and first showing CompressorWindow, against two bare QMainWindows: one
// holding as many empty QWidgets (what Qt costs per widget) and one holding the
// same kinds of stock widgets with the same texts and places (what painting
// such a window costs). One level scroll-bar change across 16 selected columns
// (handler, table and model update, then with its repaint) against the table
// edit alone. Start-up on the real DSP library: with the board in process
// (a copy of the library in embedded mode), through the board server (on a
// private socket) already running, and with a cold start (the server stopped
// before each, so VH_Initialize starts it), against the same bare windows.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QKeyEvent>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <type_traits>

#include "app/toolkit/prompts.h"
#include "bench/app/stock_widget_window.h"
#include "app/toolkit/string_grid.h"
#include "app/window/compressor_window.h"
#include "app/window/library_presence.h"
#include "board/client/board_connection.h"
#include "board/shim/embedded_board.h"
#include "board/wire/socket_path.h"
#include "dsp/linked_library.h"
#include "tables/level_edit.h"
#include "tests/support/loaded_library.h"
#include "tests/support/recording_port.h"

namespace {

using varnholt::ui::CompressorWindow;

class SilentPrompts : public varnholt::ui::Prompts {
 public:
  void Message(const QString&) override {}
  void Error(const QString&) override {}
  void Report(const QString&) override {}
  std::optional<QString> SaveFileName(const QString&) override { return std::nullopt; }
  std::optional<QString> OpenFileName(const QString&) override { return std::nullopt; }
};

std::unique_ptr<CompressorWindow> MakeWindow(SilentPrompts& prompts) {
  static varnholt::recording::RecordingPort dsp;
  dsp.Reset();
  return std::make_unique<CompressorWindow>(prompts, varnholt::DspLink(dsp, dsp.Sleep()), "libc.so.6");
}

qsizetype WidgetCountOfTheWindow() {
  SilentPrompts prompts;
  return MakeWindow(prompts)->findChildren<QWidget*>().size();
}

void BM_ShowBareWindowWithAsManyWidgets(benchmark::State& state) {
  const qsizetype widgets = WidgetCountOfTheWindow();
  for (auto _ : state) {
    QMainWindow window;
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    for (qsizetype i = 1; i < widgets; ++i) {
      auto* widget = new QWidget(client);
      widget->setGeometry(static_cast<int>(i % 64) * 20, static_cast<int>(i / 64) * 20, 18, 18);
    }
    window.resize(1638, 368);
    window.show();
    QCoreApplication::processEvents();
  }
  state.counters["widgets"] = static_cast<double>(widgets);
}
BENCHMARK(BM_ShowBareWindowWithAsManyWidgets)->Unit(benchmark::kMillisecond);


void BM_ShowStockWidgetWindow(benchmark::State& state) {
  for (auto _ : state) {
    const auto window = varnholt::bench::MakeStockWidgetWindow();
    window->show();
    QCoreApplication::processEvents();
    state.counters["widgets"] = static_cast<double>(window->findChildren<QWidget*>().size());
  }
}
BENCHMARK(BM_ShowStockWidgetWindow)->Unit(benchmark::kMillisecond);

void BM_ShowTheWindow(benchmark::State& state) {
  SilentPrompts prompts;
  for (auto _ : state) {
    std::unique_ptr<CompressorWindow> window = MakeWindow(prompts);
    window->show();
    QCoreApplication::processEvents();
    state.counters["widgets"] = static_cast<double>(window->findChildren<QWidget*>().size());
  }
}
BENCHMARK(BM_ShowTheWindow)->Unit(benchmark::kMillisecond);

// Ends the board server of this run's socket and waits for its socket to go.
void StopBoard() {
  std::string error;
  if (auto board = varnholt::board::client::BoardConnection::Connect(varnholt::board::wire::BoardSocketPath(), error)) {
    board->Stop();
  }
  for (int i = 0; i < 200 && std::filesystem::exists(varnholt::board::wire::BoardSocketPath()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A second copy of the built library, loaded with VARNHOLT_BOARD=embedded:
// the board in process, as before there was a server.
varnholt::LibraryFunctions EmbeddedBoardFunctions() {
  static const varnholt::LibraryFunctions functions = [] {
    const auto copy = std::filesystem::path(::getenv("VARNHOLT_BOARD_SOCKET")).parent_path() / "embedded.so";
    std::filesystem::copy_file(std::filesystem::path(VARNHOLT_BIN_DIR) / varnholt::ui::DspLibraryFileName, copy);
    std::filesystem::copy_file(std::filesystem::path(VARNHOLT_BIN_DIR) / varnholt::board::embedded::ModuleFileName,
                               copy.parent_path() / varnholt::board::embedded::ModuleFileName);
    ::setenv("VARNHOLT_BOARD", "embedded", 1);
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) std::abort();
    const varnholt::LibraryFunctions f = varnholt::test_support::LoadedLibrary(library);
    f.dllVersion();
    const std::string program = "Zidezi200_DevudadAdudadevar.OUT";
    const std::string path = std::string(1, static_cast<char>(program.size())) + program;
    f.initialize(reinterpret_cast<const unsigned char*>(path.c_str()));  // makes its state, embedded
    ::unsetenv("VARNHOLT_BOARD");
    return f;
  }();
  return functions;
}

void BM_ShowTheWindowWithTheBoardInProcess(benchmark::State& state) {
  SilentPrompts prompts;
  varnholt::LibraryPort library(EmbeddedBoardFunctions());
  for (auto _ : state) {
    CompressorWindow window(prompts, varnholt::DspLink(library), varnholt::ui::DspLibraryFileName);
    window.show();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ShowTheWindowWithTheBoardInProcess)->Unit(benchmark::kMillisecond);

void ShowTheWindowOnTheBoard(benchmark::State& state, bool coldStart) {
  SilentPrompts prompts;
  varnholt::LibraryPort library(varnholt::LinkedLibrary());
  for (auto _ : state) {
    if (coldStart) {
      state.PauseTiming();
      StopBoard();
      state.ResumeTiming();
    }
    CompressorWindow window(prompts, varnholt::DspLink(library), varnholt::ui::DspLibraryFileName);
    window.show();
    QCoreApplication::processEvents();
  }
}

void BM_ShowTheWindowWithTheBoardRunning(benchmark::State& state) { ShowTheWindowOnTheBoard(state, false); }
BENCHMARK(BM_ShowTheWindowWithTheBoardRunning)->Unit(benchmark::kMillisecond);

void BM_ShowTheWindowStartingTheBoard(benchmark::State& state) { ShowTheWindowOnTheBoard(state, true); }
BENCHMARK(BM_ShowTheWindowStartingTheBoard)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LevelEditOfTheTableAlone(benchmark::State& state) {
  varnholt::EarTable table;
  int position = -50;
  for (auto _ : state) {
    position = position == -50 ? -60 : -50;
    varnholt::ApplyLevel(table, position, 1, 16, varnholt::KneeRow);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_LevelEditOfTheTableAlone)->Unit(benchmark::kMicrosecond);

// One scroll-bar change across 16 selected columns of the left grid, model
// update included; with repaint, followed by the repaint it causes.
void ScrollBarChangeAcross16Columns(benchmark::State& state, bool repaint) {
  SilentPrompts prompts;
  std::unique_ptr<CompressorWindow> window = MakeWindow(prompts);
  window->show();
  QCoreApplication::processEvents();
  auto* grid = window->findChild<varnholt::ui::StringGrid*>(QStringLiteral("leftGrid"));
  auto* scrollBar = window->findChild<QScrollBar*>(QStringLiteral("levelBar"));
  // From the first cell down to the knee row, then Shift+End across all 16 bands.
  const auto press = [grid](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(grid, &event);
  };
  for (int row = 1; row < varnholt::KneeRow; ++row) press(Qt::Key_Down, Qt::NoModifier);
  press(Qt::Key_End, Qt::ShiftModifier);
  int position = -50;
  for (auto _ : state) {
    position = position == -50 ? -60 : -50;
    scrollBar->setValue(position);
    if (repaint) QCoreApplication::processEvents();
  }
  if (grid->model()->index(varnholt::KneeRow - 1, 15).data().toString().isEmpty()) {
    state.SkipWithError("the change did not reach the table");
  }
}

void BM_ScrollBarChangeAcross16Columns(benchmark::State& state) { ScrollBarChangeAcross16Columns(state, false); }
BENCHMARK(BM_ScrollBarChangeAcross16Columns)->Unit(benchmark::kMicrosecond);

void BM_ScrollBarChangeAcross16ColumnsRepainted(benchmark::State& state) {
  ScrollBarChangeAcross16Columns(state, true);
}
BENCHMARK(BM_ScrollBarChangeAcross16ColumnsRepainted)->Unit(benchmark::kMicrosecond);


}  // namespace

// The offscreen platform warns at every window with a minimum size it shows.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg) {
    fprintf(stderr, "%s\n", qPrintable(message));
  }
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A private board server for this run, ended at the end; the window finds
  // the default DSP program file in its working folder, the programs' folder.
  char folder[] = "/tmp/varnholt-window-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  ::setenv("VARNHOLT_BOARD_SOCKET", (std::string(folder) + "/board.sock").c_str(), 1);
  if (::chdir(VARNHOLT_BIN_DIR) != 0) return 1;
  qInstallMessageHandler(QuietMessages);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopBoard();
  std::filesystem::remove_all(folder);
  return 0;
}
