// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/run_fitting_window.h"

#include <QApplication>
#include <string>

#include "app/fitting/fitting_window.h"
#include "app/fitting/qt_fitting_prompts.h"
#include "app/qt_setup/session_bus.h"
#include "board/wire/socket_path.h"

namespace varnholt::fitting_window {

void RunFittingWindow(const cli::FittingWindowOptions& options) {
  qt_setup::KeepSessionBusFromAutolaunching();
  // Qt gets the program's name alone: its own options never act.
  int argc = 1;
  std::string programName = "varnholt-fitting";
  char* argv[] = {programName.data(), nullptr};
  QApplication application(argc, argv);

  QtFittingPrompts prompts;
  FittingWindow window(board::wire::BoardSocketPath(), prompts);
  prompts.SetParent(&window);
  window.show();
  const bool audiogramRead = options.audiogram && window.OpenAudiogram(*options.audiogram);
  if (options.configuration) {
    window.OpenConfiguration(*options.configuration);
  } else if (audiogramRead) {
    window.FitToRule();
  }
  QApplication::exec();
}

}  // namespace varnholt::fitting_window
