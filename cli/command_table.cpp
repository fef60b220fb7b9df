// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/plot_helper.h"
#include "cli/sheet_helper.h"
#include "command/fitting_window_command.h"
#include "command/monitor_command.h"
#include "command/plot_command.h"
#include "command/verify_command.h"

namespace varnholt::cli {

std::vector<CommandSpec> VarnholtCommands(char** argv) {
  return {
      BlockCommand(),
      BoardCommand(),
      FitCommand(),
      FittingWindowCommand(
          [argv](const FittingWindowOptions&) { HandOverToHelper(FittingHelperName, "the fitting window", argv); }),
      MonitorCommand([argv](const MonitorOptions&) { HandOverToHelper(MonitorHelperName, "the monitor", argv); }),
      MuteCommand(),
      PlotCommand([argv](const Arguments&) { HandOverToPlotHelper(argv); }),
      ProcessCommand(),
      ProgramCommand(),
      ReadCommand(),
      SiiCommand(),
      TestBoxCommand(HandOverSheet),
      UnityCommand(),
      VerifyCommand([argv](const Arguments&) { HandOverToPlotHelper(argv); }),
      WatchCommand(),
  };
}

}  // namespace varnholt::cli
