// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/plot_command.h"

#include <string>

#include "command/fitting_argument.h"
#include "files/output_name.h"

namespace varnholt::cli {

namespace {

void CheckOutputName(const Arguments& arguments) {
  const std::string output = arguments.Text("--output").value_or("");
  if (output.empty()) throw UsageError("plot needs -o OUT.svg or -o OUT.png");
  RequireOutputName("the plot's file name", output, {.endings = {".svg", ".png"}, .standardOutput = true});
}

}  // namespace

CommandSpec PlotCommand(std::function<void(const Arguments&)> draw) {
  return {
      .name = "plot",
      .synopsis = "FILE.HAC -o OUT.svg|OUT.png [--calibration DB]",
      .summary = "draw the fitting's curves",
      .description = "Draws the fitting in FILE.HAC as a 1600 x 1000 figure: per ear, the\n"
                     "input/output curve of each of the 16 bands with its knee and maximum\n"
                     "marked, and the gain against frequency for inputs of 50, 65 and 80 dB SPL.\n",
      .options = {{"--output", "OUT", "the image to write; .svg or .png, or - for SVG on standard output", "-o"}, CalibrationOption()},
      .minArguments = 1,
      .maxArguments = 1,
      .run =
          [draw = std::move(draw)](const Arguments& arguments) {
            CheckOutputName(arguments);
            draw(arguments);
          },
  };
}

}  // namespace varnholt::cli
