// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-fitting: the Qt half of `varnholt fitting`, started by varnholt
// with the same arguments.
#include "app/fitting/run_fitting_window.h"
#include "command/fitting_window_command.h"
#include "command/program_frame.h"

int main(int argc, char** argv) {
  return varnholt::cli::RunProgram(argc, argv,
                                   {varnholt::cli::FittingWindowCommand(varnholt::fitting_window::RunFittingWindow)});
}
