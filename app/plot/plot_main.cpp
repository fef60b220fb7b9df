// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-plot: the drawing half of varnholt, started by `varnholt plot`
// or `varnholt verify -o`, with the same arguments.
#include "app/plot/draw_plot.h"
#include "command/plot_command.h"
#include "command/program_frame.h"
#include "command/verify_command.h"

int main(int argc, char** argv) {
  return varnholt::cli::RunProgram(
      argc, argv,
      {varnholt::cli::PlotCommand(varnholt::plot::DrawPlot), varnholt::cli::VerifyCommand(varnholt::plot::DrawVerify)});
}
