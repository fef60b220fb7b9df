// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/board_session.h"
#include "cli/commands.h"
#include "command/fitting_argument.h"

namespace varnholt::cli {

CommandSpec ProgramCommand() {
  return {
      .name = "program",
      .synopsis = "FILE.HAC [--calibration DB]",
      .summary = "program the running board with a fitting, as \"Program Values\" does",
      .description = "Sends the 98 parameter words of the fitting in FILE.HAC (the words\n"
                     "`varnholt block` lists) to the board the window uses, with the same\n"
                     "exchange as the window's \"Program Values\". The board must be running\n"
                     "with its DSP program loaded; it is never loaded or reset.\n",
      .options = {CalibrationOption()},
      .minArguments = 1,
      .maxArguments = 1,
      .run =
          [](const Arguments& arguments) {
            // The block is built in full before the board is reached: an
            // unreadable file or an overflow sends nothing.
            const fitting::Fitting fitting = LoadFittingArgument(arguments);
            BoardSession board;
            board.Check(board.Link().Program(fitting.block));
          },
  };
}

}  // namespace varnholt::cli
