// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/run_monitor.h"

#include <QApplication>
#include <QBuffer>
#include <QTimer>
#include <exception>
#include <string>

#include "app/monitor/monitor_window.h"
#include "app/qt_setup/offscreen_without_display.h"
#include "app/qt_setup/qt_errors_only.h"
#include "app/qt_setup/session_bus.h"
#include "board/wire/socket_path.h"
#include "errors/command_failure.h"
#include "files/output_file.h"

namespace varnholt::monitor {

namespace {

void WriteScreenshot(QWidget& window, const std::filesystem::path& target) {
  OutputFile output(target);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!window.grab().save(&buffer, "PNG")) throw FileFailure(target.string(), "the picture could not be drawn");
  output.Write(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
  output.Commit();
}

}  // namespace

void RunMonitor(const cli::MonitorOptions& options) {
  qt_setup::KeepSessionBusFromAutolaunching();
  if (options.screenshot) {
    // A picture needs no display.
    qt_setup::ChooseOffscreenWithoutDisplay();
    qt_setup::PassOnOnlyQtErrors();
  }
  // Qt gets the program's name alone: its own options never act.
  int argc = 1;
  std::string programName = "varnholt-monitor";
  char* argv[] = {programName.data(), nullptr};
  QApplication application(argc, argv);

  MonitorWindow window(board::wire::BoardSocketPath());
  window.show();
  std::exception_ptr failure;
  if (options.screenshot) {
    QTimer::singleShot(static_cast<int>(options.afterSeconds * 1000.0), &window, [&] {
      try {
        WriteScreenshot(window, *options.screenshot);
      } catch (...) {
        failure = std::current_exception();
      }
      QApplication::quit();
    });
  }
  QApplication::exec();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace varnholt::monitor
