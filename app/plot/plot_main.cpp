// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-plot: the drawing half of varnholt, started by `varnholt plot`
// or `varnholt verify -o`, with the same arguments; or by `varnholt testbox
// -o`, as `testbox-sheet` with the sheet's figures on standard input.
#include "app/plot/draw_plot.h"
#include "app/plot/testbox_sheet_file.h"
#include "command/plot_command.h"
#include "command/program_frame.h"
#include "command/testbox_sheet_command.h"
#include "command/verify_command.h"

int main(int argc, char** argv) {
  return varnholt::cli::RunProgram(argc, argv,
                                   {varnholt::cli::PlotCommand(varnholt::plot::DrawPlot),
                                    varnholt::cli::TestBoxSheetCommand(varnholt::plot::DrawTestBoxSheet),
                                    varnholt::cli::VerifyCommand(varnholt::plot::DrawVerify)});
}
