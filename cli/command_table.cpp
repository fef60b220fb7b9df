// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/plot_helper.h"

namespace varnholt::cli {

std::vector<CommandSpec> VarnholtCommands(char** argv) {
  return {
      BlockCommand(),
      BoardCommand(),
      FitCommand(),
      PlotCommand([argv](const Arguments&) { HandOverToPlotHelper(argv); }),
      ProcessCommand(),
      VerifyCommand([argv](const Arguments&) { HandOverToPlotHelper(argv); }),
  };
}

}  // namespace varnholt::cli
