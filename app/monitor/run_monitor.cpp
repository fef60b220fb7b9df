// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/run_monitor.h"

#include <QApplication>
#include <QBuffer>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <string>

#include "app/monitor/monitor_window.h"
#include "board/wire/socket_path.h"
#include "cli/command_failure.h"
#include "cli/output_file.h"

namespace varnholt::monitor {

namespace {

// A picture needs no display: without one, Qt draws on the offscreen platform.
void ChooseOffscreenWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

// Qt's notes about the offscreen platform are no concern of someone asking
// for a picture; only its real errors are passed on.
void KeepOnlyQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

void WriteScreenshot(QWidget& window, const std::filesystem::path& target) {
  cli::OutputFile output(target);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!window.grab().save(&buffer, "PNG")) throw cli::FileFailure(target.string(), "the picture could not be drawn");
  output.Write(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
  output.Commit();
}

}  // namespace

void RunMonitor(const cli::MonitorOptions& options) {
  if (options.screenshot) {
    ChooseOffscreenWithoutDisplay();
    qInstallMessageHandler(KeepOnlyQtErrors);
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
