// varnholt-plot: the drawing half of varnholt, started by `varnholt plot`
// with the same arguments.
#include "cli/commands.h"
#include "cli/program_frame.h"

int main(int argc, char** argv) {
  return varnholt::cli::RunProgram(argc, argv, [](const varnholt::cli::CommandLine& line) {
    if (line.command != varnholt::cli::Command::Plot) {
      throw varnholt::cli::UsageError(line.command, "varnholt-plot only draws: use varnholt plot");
    }
    varnholt::cli::RunPlot(line);
  });
}
