// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-plot: the drawing half of varnholt, started by `varnholt plot`
// or `varnholt verify -o`, with the same arguments; or by `varnholt testbox
// -o`, with the sheet's figures on standard input.
#include <string_view>

#include "app/plot/draw_plot.h"
#include "app/plot/testbox_sheet_file.h"
#include "command/plot_command.h"
#include "command/program_frame.h"
#include "command/verify_command.h"
#include "testbox/sheet_handover.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == varnholt::testbox::SheetArgument) {
    return varnholt::plot::DrawTestBoxSheet(argv[2]);
  }
  return varnholt::cli::RunProgram(
      argc, argv,
      {varnholt::cli::PlotCommand(varnholt::plot::DrawPlot), varnholt::cli::VerifyCommand(varnholt::plot::DrawVerify)});
}
